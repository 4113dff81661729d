// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoder with longjmp (plain C, no exceptions). Only
// plain data lives in the frames the jump crosses.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/posix/picture/decoders.h"
#include "platform/posix/picture/exif_orientation.h"

namespace {

// A progressive file may repeat its scans without end; real ones have a
// few dozen at most.
constexpr int MaxScans = 256;

struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  bool Truncated;
};

void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->Jump, 1);
}

// Warnings are silent. Most describe damage the library repairs well; a
// file that ends before its picture does is refused.
void OnMessage(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && errors->Base.msg_code == JWRN_JPEG_EOF) errors->Truncated = true;
}

void OnProgress(j_common_ptr cinfo) {
  auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decoder->input_scan_number > MaxScans) OnError(cinfo);
}

// The orientation of the first Exif segment among the saved APP1 markers
// (XMP uses APP1 too).
int OrientationOf(const jpeg_decompress_struct* cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6) continue;
    if (m->data[0] == 'E' && m->data[1] == 'x' && m->data[2] == 'i' && m->data[3] == 'f') {
      return ExifOrientation(m->data, m->data_length);
    }
  }
  return 1;
}

// Adobe writes CMYK inverted, as almost every such file is: the stored
// values are already 255 − ink, so colour = stored × stored K / 255.
void CmykToRgba(uint8_t* row, uint32_t width) {
  for (size_t i = 0; i < size_t{width} * 4; i += 4) {
    uint8_t* p = row + i;
    const unsigned k = p[3];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
    p[3] = 255;
  }
}

// Each decoded row goes where the orientation puts it, so the upright
// picture needs no second buffer.
void PlaceRow(const uint8_t* row, uint32_t y, uint32_t width, uint32_t height, int orientation,
              DecodedPicture* picture) {
  for (uint32_t x = 0; x < width; ++x) {
    uint32_t ox = 0, oy = 0;
    OrientedPosition(orientation, width, height, x, y, &ox, &oy);
    std::memcpy(picture->Rgba + (size_t{oy} * picture->Width + ox) * 4, row + size_t{x} * 4, 4);
  }
}

// Everything after jpeg_read_header, in a function of its own so the
// setjmp frame above holds no locals whose values a longjmp would lose.
bool DecodeRows(jpeg_decompress_struct* cinfo, ErrorManager* errors, uint64_t maxPixels,
                DecodedPicture* picture) {
  // Grey, YCbCr and RGB come out as RGB; CMYK/YCCK stay 4 channels.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  const int orientation = OrientationOf(cinfo);
  const uint32_t width = cinfo->image_width, height = cinfo->image_height;
  // A quarter turn swaps the sides, never the count of pixels the limit holds.
  const bool turns = OrientationTurns(orientation);
  if (!NewPicturePixels(turns ? height : width, turns ? width : height, maxPixels, picture)) {
    return false;
  }
  // The working memory (a progressive file keeps every coefficient) stays
  // within what a picture of the largest size needs.
  cinfo->mem->max_memory_to_use = static_cast<long>(maxPixels * 8 + (8 << 20));
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != width || cinfo->output_height != height ||
      cinfo->output_components != 4) {
    return false;
  }
  const size_t stride = size_t{width} * 4;
  // An upright picture is decoded in place; any other through one row of
  // the library's own memory, given back with the decoder.
  JSAMPROW spare = nullptr;
  if (orientation != 1) {
    spare = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                        static_cast<JDIMENSION>(stride), 1)[0];
  }
  while (cinfo->output_scanline < height) {
    const uint32_t y = cinfo->output_scanline;
    JSAMPROW row = spare ? spare : picture->Rgba + y * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || errors->Truncated) return false;
    if (cmyk) CmykToRgba(row, width);
    if (spare) PlaceRow(row, y, width, height, orientation, picture);
  }
  jpeg_finish_decompress(cinfo);
  return !errors->Truncated;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, uint64_t maxPixels, DecodedPicture* picture) {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  jpeg_progress_mgr progress;
  cinfo.err = jpeg_std_error(&errors.Base);
  errors.Base.error_exit = OnError;
  errors.Base.emit_message = OnMessage;
  errors.Truncated = false;
  progress.progress_monitor = OnProgress;
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  const bool decoded = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK &&
                       DecodeRows(&cinfo, &errors, maxPixels, picture);
  jpeg_destroy_decompress(&cinfo);
  return decoded;
}

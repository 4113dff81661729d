// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoder with longjmp (plain C, no exceptions). Only
// plain data lives in the frames the jump crosses.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/posix/picture/decoders.h"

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

// Everything after jpeg_read_header, in a function of its own so the
// setjmp frame above holds no locals whose values a longjmp would lose.
bool DecodeRows(jpeg_decompress_struct* cinfo, ErrorManager* errors, uint64_t maxPixels,
                DecodedPicture* picture) {
  // Grey, YCbCr and RGB come out as RGB; CMYK/YCCK stay 4 channels.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  if (!NewPicturePixels(cinfo->image_width, cinfo->image_height, maxPixels, picture)) {
    return false;
  }
  // The working memory (a progressive file keeps every coefficient) stays
  // within what a picture of the largest size needs.
  cinfo->mem->max_memory_to_use = static_cast<long>(maxPixels * 8 + (8 << 20));
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != picture->Width || cinfo->output_height != picture->Height ||
      cinfo->output_components != 4) {
    return false;
  }
  const size_t stride = static_cast<size_t>(picture->Width) * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = picture->Rgba + cinfo->output_scanline * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || errors->Truncated) return false;
  }
  if (cmyk) {
    // Adobe writes CMYK inverted, as almost every such file is: the stored
    // values are already 255 − ink, so colour = stored × stored K / 255.
    for (size_t i = 0; i < stride * picture->Height; i += 4) {
      uint8_t* p = picture->Rgba + i;
      const unsigned k = p[3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
      p[3] = 255;
    }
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
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  const bool decoded = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK &&
                       DecodeRows(&cinfo, &errors, maxPixels, picture);
  jpeg_destroy_decompress(&cinfo);
  return decoded;
}

/*
 * Compresses rows of 8-bit samples into a JPEG in memory with libjpeg, then copies the result into
 * a vector.
 */
#include "tests/support/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, uint32_t width, uint32_t height,
                                int channels, size_t stride, const JpegOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // Must be set before the compressor is created. The standard handler exits the process on an
  // error, so no failure is returned.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = channels;
  cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the colour space set above and would overwrite quality and progression
  // if called later.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.Quality, TRUE);
  if (options.Progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg takes extra markers only between the start and the first scanline.
  if (!options.App1.empty()) {
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.App1.data(),
                      static_cast<unsigned>(options.App1.size()));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  // Destroying the compressor does not free the memory destination's buffer.
  std::free(buffer);
  return bytes;
}

// Writes the picture fuzzer's seeds (small good files of every format and
// variant, and broken ones) with the test fixtures' encoders:
//   make_picture_seeds fuzz/corpus/fuzz_picture
#include <cstdio>
#include <string>

#include "tests/platform/posix/picture/fixtures.h"

namespace {

// Writes a fixed set of generated pictures into the folder named on the command line, one file per
// seed. The main function builds each file in memory and passes it through a small lambda to Save,
// which reports whether the bytes reached the disk. Failures are gathered in one flag that decides
// the exit code. The folder must exist already, as opening a file does not create it.
bool Save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closes the file even after a short write, and counts a failed close as failure, since buffered
  // bytes may only be written then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  // Odd widths leave rows that need padding: 13 one-bit pixels fill 2 bytes of a 4-byte BMP row.
  const Indexed two = MakeIndexed(13, 5, 2), sixteen = MakeIndexed(7, 6, 16),
                many = MakeIndexed(9, 4, 200), primaries = MakeIndexed(5, 3, 8, true),
                picture = MakeIndexed(11, 9, 12);
  bool ok = true;
  // Save stands before the && so that it still runs after an earlier failure, and the other seeds
  // get written.
  auto save = [&](const std::string& name, const Bytes& bytes) { ok = Save(out, name, bytes) && ok; };
  save("bmp_1bit.bmp", BmpFile(two, {1, 40, false}).File);
  save("bmp_4bit_topdown.bmp", BmpFile(sixteen, {4, 40, true}).File);
  // Only 5 colours for 16 indices, so indices 5 to 15 point past the table.
  save("bmp_8bit_short_table.bmp", BmpFile(sixteen, {8, 40, false, false, false, 5}).File);
  save("bmp_16bit_bitfields.bmp", BmpFile(primaries, {16, 40, false, true}).File);
  save("bmp_16bit.bmp", BmpFile(primaries, {16, 40, false}).File);
  save("bmp_24bit_core.bmp", BmpFile(many, {24, 12, false}).File);
  save("bmp_32bit_v5_alpha.bmp", BmpFile(many, {32, 124, true, true, true}).File);
  save("bmp_32bit_v4.bmp", BmpFile(many, {32, 108, false, true, false}).File);
  save("png_palette_trns.png", PngFile(picture, {PngLayout::Palette, true}).File);
  save("png_palette_interlaced.png", PngFile(picture, {PngLayout::Palette, false, true}).File);
  save("png_gray2.png", PngFile(MakeIndexed(11, 9, 4), {PngLayout::Gray2}).File);
  save("png_gray_alpha.png", PngFile(picture, {PngLayout::GrayAlpha}).File);
  save("png_rgb16_interlaced.png", PngFile(picture, {PngLayout::Rgb16, false, true}).File);
  save("png_rgba.png", PngFile(picture, {PngLayout::Rgba8}).File);
  GifLayout gif;
  gif.LocalPalette = true, gif.Transparent = 2, gif.Interlaced = true;
  // The 11x9 image overhangs this screen by 5 columns on the right and 1 row at the bottom.
  gif.ScreenWidth = 8, gif.ScreenHeight = 9, gif.Left = 2, gif.Top = 1;
  save("gif_local_transparent_interlaced.gif", GifFile(picture, gif).File);
  GifLayout shortTable;
  shortTable.TableCount = 4;
  save("gif_short_table.gif", GifFile(MakeIndexed(8, 4, 8), shortTable).File);
  save("gif_plain.gif", GifFile(picture, {}).File);
  save("jpeg_colour.jpg", JpegFile(16, 16, false).File);
  save("jpeg_grey.jpg", JpegFile(16, 16, true).File);
  save("jpeg_progressive.jpg", JpegFile(24, 16, false, true).File);
  // Turned a quarter by its Exif orientation, after another tag.
  save("jpeg_exif_orientation6.jpg",
       JpegFile(24, 16, false, false, ExifSegment({{0x010F, 2, 4, 0x41424300}, {0x0112, 3, 1, 6}},
                                                  true)).File);
  const Bytes webp = WebpFile(picture).File;
  save("webp_lossless.webp", webp);
  // Thin: the longest side there may be, and one pixel more (refused).
  save("bmp_thin_65535x1.bmp", BmpFile(MakeHalves(65535, 1, true), {1, 40, false}).File);
  save("bmp_wide_65536x1.bmp", BmpFile(MakeHalves(65536, 1, true), {1, 40, false}).File);
  save("png_thin_1x65535.png", PngFile(MakeHalves(1, 65535, false), {PngLayout::Palette}).File);
  save("png_tall_1x65536.png", PngFile(MakeHalves(1, 65536, false), {PngLayout::Palette}).File);
  // GIF sides are 16-bit numbers, so there is no seed one pixel longer here.
  save("gif_thin_65535x1.gif", GifFile(MakeHalves(65535, 1, true), {}).File);
  // The longest side libwebp will encode.
  save("webp_thin_1x16383.webp", WebpFile(MakeHalves(1, 16383, false)).File);
  // Broken: cut short.
  save("broken_bmp_cut.bmp", Cut(BmpFile(many, {24, 40, false}).File, 80));
  save("broken_png_cut.png", Cut(PngFile(picture, {PngLayout::Rgba8}).File, 60));
  // The 16-entry colour table runs from 13 to 61, so this cut falls inside it.
  save("broken_gif_cut.gif", Cut(GifFile(picture, {}).File, 40));
  save("broken_jpeg_cut.jpg", Cut(JpegFile(16, 16, false).File, 300));
  save("broken_webp_cut.webp", Cut(webp, 30));
  return ok ? 0 : 1;
}

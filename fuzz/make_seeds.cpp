// Writes the seed corpora of the fuzz targets into the folder given (normally
// fuzz/corpus): small but complete models, images and data files made with
// the same writers as the species tools, so every reader path starts covered.
//   make_fuzz_seeds fuzz/corpus
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bflywrite/bfly_writer.h"
#include "tools/bflywrite/ms3d_writer.h"
#include "tools/bflywrite/tga_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The folder must already exist, because fopen creates the file but no folders above it.
bool Save(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so the stream is closed even after a short write. Its result counts too,
  // since buffered bytes may only reach the disk, or fail to, at that point.
  return std::fclose(f) == 0 && ok;
}

// A body joint with two wing joints under it, four vertices per part, keys of
// both kinds, two groups on two materials.
Ms3dWriteModel ButterflyModel() {
  Ms3dWriteModel m;
  const Vec3 points[] = {{0, 0, -1}, {0, 0, 1}, {0.2f, 0, 0}, {-0.2f, 0, 0},
                         {0, 0, -0.5f}, {1, 0, -0.8f}, {1, 0, 0.6f}, {0, 0, 0.5f},
                         {0, 0, -0.5f}, {-1, 0, -0.8f}, {-1, 0, 0.6f}, {0, 0, 0.5f}};
  // Vertices 0 to 3 belong to joint 0, 4 to 7 to joint 1 and 8 to 11 to joint 2, so i / 4 must
  // match the order of m.Joints below.
  for (int i = 0; i < 12; ++i) {
    Ms3dWriteVertex v;
    v.Position = points[i];
    v.BoneId = static_cast<int8_t>(i / 4);
    m.Vertices.push_back(v);
  }
  for (uint16_t part = 0; part < 3; ++part) {
    for (uint16_t half = 0; half < 2; ++half) {
      Ms3dWriteTriangle t;
      // The first vertex of the part. Its two triangles share vertices b and b + 2: part 1 gives
      // 4, 5, 6 and then 4, 6, 7.
      const uint16_t b = static_cast<uint16_t>(4 * part);
      t.VertexIndices = half ? std::array<uint16_t, 3>{b, uint16_t(b + 2), uint16_t(b + 3)}
                             : std::array<uint16_t, 3>{b, uint16_t(b + 1), uint16_t(b + 2)};
      t.Normals = {Vec3{0, 1, 0}, Vec3{0, 1, 0}, Vec3{0, 1, 0}};
      t.S = {0.0f, 1.0f, 0.5f};
      t.T = {0.0f, 0.25f, 1.0f};
      t.GroupIndex = part == 0 ? 0 : 1;
      m.Triangles.push_back(t);
    }
  }
  // These lists must agree with GroupIndex above. Triangles are numbered in the order they were
  // pushed, two to a part, so 0 and 1 are the body and 2 to 5 the two wings.
  m.Groups.push_back({0, "body", {0, 1}, 0});
  m.Groups.push_back({0, "wings", {2, 3, 4, 5}, 1});
  Ms3dWriteMaterial body;
  body.Name = "body";
  Ms3dWriteMaterial wings;
  wings.Name = "wings";
  wings.Mode = 1;
  wings.TextureFile = "wing.tga";
  m.Materials = {body, wings};
  Ms3dWriteJoint root;
  root.Name = "body";
  root.Position = {0, 0.1f, 0};
  root.RotationKeys = {{0.0f, {0, 0, 0}}, {1.0f, {0, 0.5f, 0}}};
  Ms3dWriteJoint left;
  left.Name = "wingl";
  left.ParentName = "body";
  left.Rotation = {0, 0, 0.3f};
  left.Position = {0.1f, 0, 0};
  left.TranslationKeys = {{0.5f, {0, 0.1f, 0}}};
  // Copied once left is complete, so it takes over the parent and the translation key. Only the
  // name and the mirrored rotation and position are set anew.
  Ms3dWriteJoint right = left;
  right.Name = "wingr";
  right.Rotation = {0, 0, -0.3f};
  right.Position = {-0.1f, 0, 0};
  m.Joints = {root, left, right};
  return m;
}

Bytes Model(const Ms3dWriteModel& model, int version) {
  Bytes out;
  std::string error;
  EncodeMs3d(model, version, &out, &error);
  return out;
}

// A picture with a gradient, a hard-edged band and, for 32 bits, an alpha ramp.
TgaWriteImage Picture(uint32_t width, uint32_t height, uint32_t bits) {
  TgaWriteImage img;
  img.Width = width;
  img.Height = height;
  img.BitsPerPixel = bits;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Integer division sets the edges: a width of 19 puts the band in columns 6 to 8, a width of
      // 5 in column 1 alone. At 24 bits the band's pixels are identical, which gives the
      // run-length coder runs between stretches of changing gradient.
      const bool band = x >= width / 3 && x < width / 2;
      // Multiplying before dividing keeps the ramp from collapsing to 0. The result stays below
      // 255: column 18 of 19 gives 241.
      img.Pixels.push_back(band ? 255 : static_cast<uint8_t>(x * 255 / width));
      img.Pixels.push_back(band ? 255 : static_cast<uint8_t>(y * 255 / height));
      img.Pixels.push_back(band ? 0 : 40);
      // The ramp runs along both axes, so at 32 bits even the band's pixels differ in alpha. The
      // last pixel of a 9 by 5 picture gets 12 * 255 / 14 = 218.
      if (bits == 32) img.Pixels.push_back(static_cast<uint8_t>((x + y) * 255 / (width + height)));
    }
  }
  return img;
}

Bytes Image(const TgaWriteImage& img, TgaCompression compression) {
  Bytes out;
  std::string error;
  EncodeTga(img, compression, &out, &error);
  return out;
}

// The entries are taken by value so that they can be moved into the layout without a second copy
// of their bytes.
Bytes Container(const std::string& name, bool alphaMap, std::vector<BflyWriteEntry> entries) {
  BflyWriteSpec layout;
  layout.Name = name;
  layout.HasAlphaMap = alphaMap;
  layout.Entries = std::move(entries);
  Bytes out;
  std::string error;
  EncodeBflyFile(layout, &out, &error);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage exits with 2, a failed write with 1, so a build script can tell them apart.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  const Bytes butterfly = Model(ButterflyModel(), 4);
  Ms3dWriteModel still = ButterflyModel();
  still.Joints.clear();
  // With the joints gone, the indices 0 to 2 would point at nothing; -1 marks a vertex as bound to
  // no joint.
  for (Ms3dWriteVertex& v : still.Vertices) v.BoneId = -1;
  Bytes trailer = Model(ButterflyModel(), 4);
  // What newer files carry after the joints: a sub-version and comments.
  const uint8_t extra[] = {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'n', 'o', 't', 'e'};
  // The tail goes after a complete encoding, so the model in front of it is whole.
  trailer.insert(trailer.end(), extra, extra + sizeof extra);

  // All of these but wideRle are used again below as container entries.
  const Bytes rgb = Image(Picture(5, 3, 24), TgaCompression::Uncompressed);
  const Bytes rgba = Image(Picture(4, 4, 32), TgaCompression::Uncompressed);
  const Bytes rgbRle = Image(Picture(19, 7, 24), TgaCompression::RunLength);
  const Bytes rgbaRle = Image(Picture(9, 5, 32), TgaCompression::RunLength);
  // A TGA run-length packet holds at most 128 pixels, so a row of 150 cannot fit in one.
  const Bytes wideRle = Image(Picture(150, 2, 24), TgaCompression::RunLength);

  // The &= does not short-circuit as && would: after a failure the remaining files are still
  // written, and ok stays false.
  bool ok = true;
  ok &= Save(dir + "/fuzz_ms3d/butterfly_v4.ms3d", butterfly);
  ok &= Save(dir + "/fuzz_ms3d/no_joints_v3.ms3d", Model(still, 3));
  ok &= Save(dir + "/fuzz_ms3d/trailer_v4.ms3d", trailer);
  ok &= Save(dir + "/fuzz_tga/rgb_5x3.tga", rgb);
  ok &= Save(dir + "/fuzz_tga/rgba_4x4.tga", rgba);
  ok &= Save(dir + "/fuzz_tga/rgb_rle_19x7.tga", rgbRle);
  ok &= Save(dir + "/fuzz_tga/rgba_rle_9x5.tga", rgbaRle);
  ok &= Save(dir + "/fuzz_tga/rgb_rle_150x2.tga", wideRle);
  ok &= Save(dir + "/fuzz_bfly_file/modes.bfly",
             Container("Modes", false,
                       {{BflyKindModel, 0, butterfly},
                        {BflyKindTexture, BflyModeColourKey, rgb},
                        {BflyKindTexture, BflyModeBrightness, rgbRle},
                        {BflyKindTexture, BflyModeOpaque, rgbaRle}}));
  // Both textures are the same 5 by 3 picture, once run-length coded and once plain, so they agree
  // in size.
  ok &= Save(dir + "/fuzz_bfly_file/alpha_map.bfly",
             Container("Alpha Map", true,
                       {{BflyKindModel, 0, butterfly},
                        {BflyKindTexture, 0, Image(Picture(5, 3, 24), TgaCompression::RunLength)},
                        {BflyKindTexture, 0, rgb},
                        {7, 0, rgba}}));
  ok &= Save(dir + "/fuzz_bfly_file/empty_table.bfly", Container("Nothing", false, {}));
  if (!ok) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

// make_species OUTPUT_DIR [NAME...]: writes the shipped species files into
// OUTPUT_DIR (only those whose file names are given, when any are). Everything
// is computed from fixed numbers, so two runs write identical bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bflywrite/bfly_writer.h"
#include "tools/bflywrite/ms3d_writer.h"
#include "tools/bflywrite/tga_writer.h"
#include "tools/species/atlas.h"
#include "tools/species/mesh.h"
#include "tools/species/species.h"
#include "tools/species/texture.h"

namespace {

// Reports an encoder failure on stderr itself, so callers only need to pass the false on.
bool Encode(const TgaWriteImage& img, TgaCompression c, std::vector<uint8_t>* out) {
  std::string error;
  if (!EncodeTga(img, c, out, &error)) {
    std::fprintf(stderr, "make_species: %s\n", error.c_str());
    return false;
  }
  return true;
}

// AlphaMap has no case of its own and takes the opaque mode; its transparency travels in a
// separate entry that MakeSpecies adds.
uint32_t ModeOf(TexturePath path) {
  switch (path) {
    case TexturePath::ColourKey: return BflyModeColourKey;
    case TexturePath::Brightness: return BflyModeBrightness;
    default: return BflyModeOpaque;
  }
}

// Collects the model and textures in memory and writes the file last, so a failed check or
// encoding returns before WriteBflyFile is called.
bool MakeSpecies(const SpeciesDef& def, const std::string& folder) {
  const WingFrame frame = MakeWingFrame(def);
  BflyWriteSpec layout;
  layout.Name = def.DisplayName;
  layout.ModelScale = def.ModelScale;
  layout.HasAlphaMap = def.Path == TexturePath::AlphaMap;

  const Ms3dWriteModel ms3d = BuildButterflyModel(def, frame);
  if (!ModelIsFinite(ms3d)) {
    std::fprintf(stderr, "make_species: %s: the model holds a number that is not finite\n",
                 def.FileName.c_str());
    return false;
  }
  // A wing corner may lie up to 4 pixels outside its region, half the gap between neighbours,
  // before the model is refused.
  if (!WingsStayInTheirRegions(ms3d)) {
    std::fprintf(stderr, "make_species: %s: a wing reaches out of its picture region\n",
                 def.FileName.c_str());
    return false;
  }
  BflyWriteEntry model{BflyKindModel, 0, {}};
  std::string error;
  if (!EncodeMs3d(ms3d, 4, &model.Data, &error)) {
    std::fprintf(stderr, "make_species: %s: %s\n", def.FileName.c_str(), error.c_str());
    return false;
  }
  layout.Entries.push_back(std::move(model));

  for (int v = 0; v < def.Variants; ++v) {
    const Picture pic = PaintSpeciesPicture(def, frame, v);
    // One alpha map, taken from variant 0, serves the whole file and stands before the first
    // colour texture: with three variants the entries are model, alpha, then three textures.
    if (layout.HasAlphaMap && v == 0) {
      BflyWriteEntry alpha{BflyKindTexture, 0, {}};
      if (!Encode(AlphaMapImage(pic), def.Compression, &alpha.Data)) return false;
      layout.Entries.push_back(std::move(alpha));
    }
    BflyWriteEntry tex{BflyKindTexture, ModeOf(def.Path), {}};
    if (!Encode(TextureImage(def, pic), def.Compression, &tex.Data)) return false;
    layout.Entries.push_back(std::move(tex));
  }
  if (!WriteBflyFile(folder + "/" + def.FileName, layout, &error)) {
    std::fprintf(stderr, "make_species: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_species OUTPUT_DIR [FILE_NAME...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  // With just the folder given this range is empty, and an empty list selects every species.
  const std::vector<std::string> only(argv + 2, argv + argc);
  for (const SpeciesDef& def : AllSpecies()) {
    bool wanted = only.empty();
    for (const std::string& name : only) wanted = wanted || name == def.FileName;
    // The first failure ends the run with 1; files written for earlier species stay in the folder.
    if (wanted && !MakeSpecies(def, folder)) return 1;
  }
  return 0;
}

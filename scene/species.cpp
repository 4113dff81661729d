/*
 * Builds a species from its data file: entry 0 becomes a scaled, prepared model and then a
 * skeleton, the texture entries are decoded and uploaded, and both go into the template butterfly.
 * LoadSpecies wraps this with the path, the slot and the cleanup after a failure. The model is
 * local to BuildSpecies, so the extent and the wing joints are taken from it before that returns.
 */
#include "scene/species.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/fatal.h"
#include "base/random.h"
#include "formats/bfly_file.h"
#include "formats/model_prep.h"
#include "formats/ms3d.h"
#include "formats/owned_array.h"
#include "formats/tga.h"

namespace {

bool LoadModel(Species& species, BflyFile& file, float sizeFactor, Ms3dModel& model) {
  if (!file.SelectEntry(0) || !ReadMs3d(model, &file)) return false;
  species.SizeFactor = sizeFactor;
  // Scaled before PrepareJoints and BuildSkeleton read the model, so both work at the final size.
  ScaleModel(model, ModelScaleFactor(file.Header.ModelScale, sizeFactor));
  if (!PrepareJoints(model)) return false;
  species.Skeleton.reset(new (std::nothrow) Skeleton);
  return species.Skeleton && BuildSkeleton(*species.Skeleton, model);
}

// Decodes and uploads every texture entry; entries of another kind leave
// their slot empty.
bool LoadTextures(Species& species, BflyFile& file, const TextureMaker& maker) {
  // Checked together before any decoding, although a file uses just one of the two uploads.
  if (!maker.LargestSide || !maker.Upload || !maker.UploadWithAlphaMap) return false;
  const uint32_t maxSide = maker.LargestSide();
  const bool hasAlphaMap = file.Header.HasAlphaMap != 0;
  // The alpha map is never uploaded, so the maker's limit does not apply to it.
  TextureImage alphaMap;
  if (hasAlphaMap && (!file.SelectEntry(1) || !ReadTga(alphaMap, &file, TgaLargestSide))) {
    return false;
  }
  // Entry 0 is the model and an alpha map, if present, is entry 1, so slot 0 is then entry 2.
  const int32_t first = hasAlphaMap ? 2 : 1;
  for (int32_t i = 0; i < species.TextureCount; ++i) {
    const BflyEntry& entry = file.Entries[i + first];
    if (entry.Kind != BflyKindTexture) continue;
    TextureImage& image = species.Textures[i];
    if (!file.SelectEntry(i + first) || !ReadTga(image, &file, maxSide)) return false;
    const bool uploaded = hasAlphaMap ? maker.UploadWithAlphaMap(image, alphaMap)
                                      : maker.Upload(image, entry.TransparencyMode);
    if (!uploaded) return false;
  }
  return true;
}

}  // namespace

float ModelScaleFactor(uint8_t modelScale, float sizeFactor) {
  // For example, modelScale 100 and sizeFactor 0.7 give 100 / (0.3 × 100 + 100) = 100 / 130, about
  // 0.77. sizeFactor must stay below 2, where the divisor reaches 0.
  return static_cast<float>(modelScale / ((1.0 - sizeFactor) * 100.0 + 100.0));
}

float ModelExtent(const Ms3dModel& model) {
  float extent = 0.0f;
  for (uint32_t i = 0; i < model.VertexCount; ++i) {
    const Vec3& p = model.Vertices[i].Position;
    for (float c : {p.x, p.y, p.z}) {
      if (std::fabs(c) > extent) extent = std::fabs(c);
    }
  }
  return extent;
}

void FindWingJoints(const Ms3dModel& model, int32_t* left, int32_t* right) {
  *left = 0;
  *right = 0;
  for (int32_t i = 0; i < model.JointCount; ++i) {
    const char* name = model.Joints[i].Name;
    // Bounded by the field's size, so a name that fills it without a terminator is not read past
    // its end.
    if (std::strncmp(name, "wingl", sizeof model.Joints[i].Name) == 0) *left = i;
    if (std::strncmp(name, "wingr", sizeof model.Joints[i].Name) == 0) *right = i;
  }
}

bool BuildSpecies(Species& species, BflyFile& file, float sizeFactor,
                  const TextureMaker& maker) {
  Ms3dModel model;  // freed, with every array it owns, on return
  if (!LoadModel(species, file, sizeFactor, model)) return false;
  // Five entries with an alpha map leave 5 - 1 - 1 = 3 slots. In 64 bits a count of 0 goes
  // negative and is refused below.
  const int64_t slots = static_cast<int64_t>(file.Header.EntryCount) - 1 -
                        (file.Header.HasAlphaMap != 0 ? 1 : 0);
  if (slots <= 0) return false;
  species.TextureCount = static_cast<int32_t>(slots);
  species.Textures = NewArray<TextureImage>(species.TextureCount);
  if (!species.Textures) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  if (!LoadTextures(species, file, maker)) return false;
  species.Template.reset(new (std::nothrow) Butterfly);
  if (!species.Template) return false;
  // The check on slots above keeps this divisor at 1 or more.
  const int32_t k = RandomNext() % species.TextureCount;
  if (!InitTemplate(*species.Template, *species.Skeleton, model, species.Textures[k].GlTexture)) {
    return false;
  }
  species.Extent = ModelExtent(model);
  FindWingJoints(model, &species.LeftWingJoint, &species.RightWingJoint);
  return true;
}

bool LoadSpecies(SpeciesSlot& slot, const char* folder, float sizeFactor,
                 const TextureMaker& maker) {
  if (slot.Loaded) return true;
  char path[SpeciesFileNameSize];
  const std::size_t folderLength = std::strlen(folder);
  const void* nameEnd = std::memchr(slot.FileName, '\0', sizeof slot.FileName);
  // A path that does not fit cannot name the file: it is treated as one that
  // does not open, never cut short or written past the buffer.
  const std::size_t nameLength =
      nameEnd ? static_cast<const char*>(nameEnd) - slot.FileName : sizeof slot.FileName;
  BflyFile file;
  // Equality is refused too, because the terminator needs the last byte.
  if (folderLength + nameLength >= sizeof path) {
    ShowFatalError("Unable to load currency!");
    return false;
  }
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, slot.FileName, nameLength);
  path[folderLength + nameLength] = '\0';
  if (!file.Open(path)) {
    ShowFatalError("Unable to load currency!");
    return false;
  }
  slot.Species.reset(new (std::nothrow) Species);
  if (!slot.Species) {
    ShowFatalError("Unable to allocate memory!");
    return false;
  }
  const bool built = BuildSpecies(*slot.Species, file, sizeFactor, maker);
  file.Close();
  if (!built) {
    // Drops the half-built species; Loaded is still false, so a later call starts again with a
    // fresh one.
    ReleaseSpecies(slot);
    return false;
  }
  slot.Loaded = true;
  return true;
}

void ReleaseSpecies(SpeciesSlot& slot) {
  slot.Species.reset();
  slot.Loaded = false;
}

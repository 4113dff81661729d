/*
 * Checks a file in a fixed order, container, model, then images, and stops at the first failure
 * with the summaries gathered so far left in place. The path and in-memory entry points differ
 * only in how they open the BflyFile; both then go through Inspect. That open file is shared
 * state: SelectEntry decides what the next read or decode sees, so every parse selects its entry
 * first, and selects it again before raw header bytes are read.
 */
#include "tools/bfly/inspect.h"

#include <cstdio>
#include <cstring>

#include "formats/model_prep.h"
#include "formats/ms3d.h"
#include "formats/texture_rgba.h"
#include "formats/tga.h"
#include "scene/butterfly.h"
#include "scene/skeleton.h"

namespace {

const char* ContainerReason(BflyError error) {
  switch (error) {
    case BflyError::NoFile: return "no file";
    case BflyError::ShortHeader: return "short header";
    case BflyError::Magic: return "magic";
    case BflyError::SizeCheck: return "size check";
    case BflyError::Version: return "version";
    case BflyError::EntryTable: return "entry table";
    case BflyError::None: break;
  }
  return "unknown";
}

// Returns false so that a check can set its reason and give up in one statement.
bool Fail(std::string* reason, const std::string& text) {
  *reason = text;
  return false;
}

// Fills the summary in stages. Read is set as soon as the parse succeeds, so running out of memory
// or welding too many corners later still leaves the counts to report.
bool InspectModel(Inspection* in, std::string* reason) {
  BflyFile& file = in->File;
  Ms3dModel model;
  if (!file.SelectEntry(0)) return Fail(reason, "model: entry 0 cannot be selected");
  const Ms3dStatus status = ParseMs3d(model, file);
  if (status != Ms3dStatus::Ok) return Fail(reason, std::string("model: ") + Ms3dStatusText(status));
  ModelSummary& s = in->Model;
  s.Read = true;
  // The version is the little-endian number after the 10-byte signature: bytes 4, 0, 0, 0 give 4.
  // The top byte is made unsigned before the shift, since 128 or more would not fit a signed int.
  // If the entry cannot be read again, Version stays 0.
  uint8_t header[14] = {};
  if (file.SelectEntry(0) && file.Read(header, sizeof header)) {
    s.Version = static_cast<int32_t>(header[10] | header[11] << 8 | header[12] << 16 |
                                     static_cast<uint32_t>(header[13]) << 24);
  }
  s.Vertices = model.VertexCount;
  s.Triangles = model.TriangleCount;
  s.Groups = model.GroupCount;
  s.Materials = model.MaterialCount;
  // Must precede the loop below, which takes each parent's index from JointSetups.
  if (!PrepareJoints(model)) return Fail(reason, "model: out of memory");
  for (uint32_t j = 0; j < model.JointCount; ++j) {
    JointSummary joint;
    // A name may fill all 32 bytes with no terminator, so the length is capped.
    joint.Name.assign(model.Joints[j].Name, strnlen(model.Joints[j].Name, 32));
    joint.ParentName.assign(model.Joints[j].ParentName, strnlen(model.Joints[j].ParentName, 32));
    joint.Parent = model.JointSetups[j].ParentIndex;
    s.Joints.push_back(joint);
  }
  // The mesh the saver welds from the model must fit its 16-bit indices.
  Skeleton skeleton;
  // Built only to be counted and checked; the mesh is dropped on return.
  Butterfly mesh;
  if (!BuildSkeleton(skeleton, model)) return Fail(reason, "model: out of memory");
  const TemplateStatus built = BuildTemplate(mesh, skeleton, model, 0);
  if (built == TemplateStatus::TooManyVertices) {
    return Fail(reason, "model: more than 65535 distinct corners to weld");
  }
  if (built != TemplateStatus::Ok) return Fail(reason, "model: out of memory");
  s.WeldedVertices = mesh.VertexCount;
  s.MeshTriangles = mesh.TriangleCount;
  return true;
}

// maxSide: the GL's limit for a texture; an alpha map is never uploaded and
// may take any side the format holds.
bool InspectImage(Inspection* in, int32_t entry, const char* role, uint32_t maxSide,
                  TextureImage* image, std::string* reason) {
  // The summary joins Images only after a successful decode, so a broken image appears in the
  // reason but not in the list. The decoded pixels go back to the caller for the alpha map
  // comparison.
  BflyFile& file = in->File;
  ImageSummary s;
  s.Entry = entry;
  s.Role = role;
  s.Kind = file.Entries[entry].Kind;
  s.Mode = file.Entries[entry].TransparencyMode;
  const std::string where = "texture entry " + std::to_string(entry) + ": ";
  if (!file.SelectEntry(entry)) return Fail(reason, where + "cannot be selected");
  const TgaStatus status = DecodeTga(*image, &file, maxSide);
  if (status != TgaStatus::Ok) return Fail(reason, where + TgaStatusText(status));
  // The third byte of a TGA header is its image type.
  uint8_t type[3] = {};
  if (file.SelectEntry(entry) && file.Read(type, sizeof type)) s.Type = type[2];
  s.Width = image->Width;
  s.Height = image->Height;
  s.BitsPerPixel = image->BitsPerPixel;
  s.OwnAlpha = HasOwnAlpha(*image);
  in->Images.push_back(s);
  return true;
}

bool InspectTextures(Inspection* in, std::string* reason) {
  const BflyHeader& h = in->File.Header;
  const bool hasAlphaMap = h.HasAlphaMap != 0;
  // Signed and 64 bits wide, so that an EntryCount of 0 gives -1 instead of wrapping. Two entries
  // with an alpha map leave 2 - 1 - 1 = 0 slots, which fails; three leave one.
  const int64_t slots = static_cast<int64_t>(h.EntryCount) - 1 - (hasAlphaMap ? 1 : 0);
  if (slots <= 0) return Fail(reason, "texture: no texture slots");
  TextureImage alphaMap;
  // Decoded before the textures because each of them is compared with it.
  if (hasAlphaMap && !InspectImage(in, 1, "alpha map", TgaLargestSide, &alphaMap, reason)) return false;
  const int32_t first = hasAlphaMap ? 2 : 1;
  for (int32_t i = first; i < static_cast<int32_t>(h.EntryCount); ++i) {
    // Another kind is noted and passed over, not refused. It still counts as a slot, so a file
    // with nothing but skipped slots passes.
    if (in->File.Entries[i].Kind != BflyKindTexture) {
      ImageSummary skipped;
      skipped.Entry = i;
      skipped.Role = "skipped";
      skipped.Kind = in->File.Entries[i].Kind;
      skipped.Mode = in->File.Entries[i].TransparencyMode;
      in->Images.push_back(skipped);
      continue;
    }
    TextureImage image;
    if (!InspectImage(in, i, "texture", kToolMaxTextureSide, &image, reason)) return false;
    if (hasAlphaMap && !AlphaMapCovers(image, alphaMap)) {
      return Fail(reason, "texture entry " + std::to_string(i) + ": the alpha map is smaller");
    }
  }
  return true;
}

// The && keeps the textures from being inspected once the model has failed, so reason holds the
// first failure.
bool Inspect(Inspection* in, bool opened, std::string* reason) {
  if (!opened) return Fail(reason, ContainerReason(in->File.Error));
  return InspectModel(in, reason) && InspectTextures(in, reason);
}

}  // namespace

bool InspectBfly(const std::string& path, Inspection* in, std::string* reason) {
  return Inspect(in, in->File.Open(path.c_str()), reason);
}

// The stream reads straight from the vector's storage, so bytes must stay alive and unchanged for
// as long as the inspection's File reads from it. The const_cast only meets fmemopen's signature;
// mode "rb" does not write.
bool InspectBflyBytes(const std::vector<uint8_t>& bytes, Inspection* in, std::string* reason) {
  // fmemopen cannot open an empty buffer; no bytes is a short header anyway.
  std::FILE* stream =
      bytes.empty() ? nullptr : fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  if (!stream) return Fail(reason, bytes.empty() ? "short header" : "no file");
  return Inspect(in, in->File.OpenStream(stream), reason);
}

// Any value but the two named modes reads as opaque, so an unknown mode is not an error.
const char* ModeName(uint32_t mode) {
  switch (mode) {
    case BflyModeColourKey: return "colour key";
    case BflyModeBrightness: return "brightness";
    default: return "opaque";
  }
}

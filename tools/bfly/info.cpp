// bfly info FILE
#include <cstdio>

#include "tools/bfly/commands.h"
#include "tools/bfly/inspect.h"
#include "tools/bfly/usage.h"

namespace {

// The role follows from position alone: with an alpha map the entries read model, alpha map,
// texture, texture; without one, entry 1 is already a texture. Kind is not looked at, so an entry
// that PrintImages lists as skipped is still called a texture here.
const char* EntryRole(const BflyHeader& h, uint32_t i) {
  if (i == 0) return "model";
  if (h.HasAlphaMap != 0 && i == 1) return "alpha map";
  return "texture";
}

void PrintHeader(const BflyFile& file) {
  const BflyHeader& h = file.Header;
  std::printf("name: \"%s\"\n", h.Name);
  std::printf("version: %u.%u\n", h.VersionMajor, h.VersionMinor);
  std::printf("flags: 0x%08X\n", h.Flags);
  std::printf("model scale: %u\n", h.ModelScale);
  std::printf("alpha map: %s\n", h.HasAlphaMap != 0 ? "yes" : "no");
  std::printf("length: %d bytes\n", file.FileLength);
  std::printf("entries: %u (table at %u)\n", h.EntryCount, h.TableOffset);
  for (uint32_t i = 0; i < h.EntryCount; ++i) {
    const BflyEntry& e = file.Entries[i];
    std::printf("  entry %u: offset %u, kind %u, mode %u (%s)\n", i, e.Offset, e.Kind,
                e.TransparencyMode, EntryRole(h, i));
  }
}

// Needs m.Read. A check that fails after the parse can leave the joints empty and the mesh counts
// at 0 while the other counts are real.
void PrintModel(const ModelSummary& m) {
  std::printf("model: MilkShape 3D version %d\n", m.Version);
  std::printf("  vertices %u, triangles %u, groups %u, materials %u, joints %zu\n", m.Vertices,
              m.Triangles, m.Groups, m.Materials, m.Joints.size());
  std::printf("  mesh: %u welded vertices, %u triangles in groups\n", m.WeldedVertices,
              m.MeshTriangles);
  for (std::size_t j = 0; j < m.Joints.size(); ++j) {
    const JointSummary& joint = m.Joints[j];
    // Three cases: a parent that was found, no parent name at all, and a name that matched no
    // joint. The last also counts as a root, but the name is shown so that a misspelt parent
    // stands out.
    if (joint.Parent >= 0) {
      std::printf("  joint %zu \"%s\", parent %d \"%s\"\n", j, joint.Name.c_str(), joint.Parent,
                  joint.ParentName.c_str());
    } else if (joint.ParentName.empty()) {
      std::printf("  joint %zu \"%s\", root\n", j, joint.Name.c_str());
    } else {
      std::printf("  joint %zu \"%s\", root (parent \"%s\" not found)\n", j, joint.Name.c_str(),
                  joint.ParentName.c_str());
    }
  }
}

void PrintImages(const Inspection& in) {
  const bool hasAlphaMap = in.File.Header.HasAlphaMap != 0;
  for (const ImageSummary& image : in.Images) {
    // A skipped entry was never decoded, so it has no size or type to print.
    if (image.Role == "skipped") {
      std::printf("entry %d: skipped (kind %u is not a texture)\n", image.Entry, image.Kind);
      continue;
    }
    const char* type = image.Type == 10 ? "run-length" : "uncompressed";
    std::printf("entry %d: %s, TGA %s, %ux%u, %u bits", image.Entry, image.Role.c_str(), type,
                image.Width, image.Height, image.BitsPerPixel);
    if (image.Role == "texture") {
      // An alpha map overrides the mode of each texture, so the mode is left out.
      if (hasAlphaMap) {
        std::printf(", alpha from the alpha map");
      } else {
        // Own alpha is named only where ModeName would say "opaque"; colour key and brightness
        // keep their names even on an image that carries alpha.
        std::printf(", mode %u (%s)", image.Mode,
                    image.OwnAlpha && image.Mode != BflyModeColourKey &&
                            image.Mode != BflyModeBrightness
                        ? "own alpha"
                        : ModeName(image.Mode));
      }
    }
    std::printf("\n");
  }
}

}  // namespace

// main has already taken off the program and command names, so argv[0] is FILE.
int RunInfo(int argc, char** argv) {
  if (argc != 1) return UsageError("info", argc == 0 ? "no FILE" : "one FILE only");
  Inspection in;
  std::string reason;
  const bool valid = InspectBfly(argv[0], &in, &reason);
  // A file that opened but failed a later check still gets its report, up to the point of failure;
  // the reason then goes to stderr and the exit code is 1.
  if (in.File.IsOpen()) {
    std::printf("file: %s\n", argv[0]);
    PrintHeader(in.File);
    if (in.Model.Read) PrintModel(in.Model);
    PrintImages(in);
  }
  if (!valid) {
    std::fprintf(stderr, "bfly: %s: invalid: %s\n", argv[0], reason.c_str());
    return 1;
  }
  return 0;
}

// Reads a whole ".bfly" file the way the species loader does (container,
// model, every texture entry, the alpha map) without GL and without message
// boxes, and gathers what the tool reports about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/bfly_file.h"

// The largest texture side the tool accepts. The module asks the GL instead;
// 16384 is what current GLs (Mesa's among them) hold.
constexpr uint32_t kToolMaxTextureSide = 16384;

struct JointSummary {
  std::string Name;
  std::string ParentName;
  int32_t Parent = -1;
};

struct ModelSummary {
  bool Read = false;  // the model entry was read and checked
  int32_t Version = 0;
  uint32_t Vertices = 0, Triangles = 0, Groups = 0, Materials = 0;
  uint32_t WeldedVertices = 0;  // of the template mesh, at the stored size
  uint32_t MeshTriangles = 0;   // the groups' triangles together
  std::vector<JointSummary> Joints;
};

struct ImageSummary {
  int32_t Entry = 0;
  std::string Role;          // "alpha map", "texture", or "skipped"
  uint8_t Type = 0;          // 2 uncompressed, 10 run-length
  uint32_t Width = 0, Height = 0, BitsPerPixel = 0;
  bool OwnAlpha = false;  // 32 bits with 8 alpha bits in the descriptor
  uint32_t Kind = 0, Mode = 0;
};

struct Inspection {
  BflyFile File;
  ModelSummary Model;
  std::vector<ImageSummary> Images;
};

// Opens and checks path. On failure writes the reason ("size check: ...",
// "model: ...", "texture entry 2: ...") and returns false; what was gathered
// before the failure stays in the inspection.
bool InspectBfly(const std::string& path, Inspection* inspection, std::string* reason);

// The same for a file held in memory (used by pack before writing).
bool InspectBflyBytes(const std::vector<uint8_t>& bytes, Inspection* inspection,
                      std::string* reason);

const char* ModeName(uint32_t mode);

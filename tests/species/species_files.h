// A strict little reader of .bfly files for checking the generated species:
// every offset and count is checked against the bytes at hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vec3.h"

struct ParsedVertex {
  Vec3 Position;
  int8_t BoneId;
};

struct ParsedTriangle {
  uint16_t Vertex[3];
  Vec3 Normal[3];
  float S[3], T[3];
};

struct ParsedJoint {
  std::string Name, Parent;
  Vec3 Rotation, Position;
};

struct ParsedModel {
  int32_t Version = 0;
  std::vector<ParsedVertex> Vertices;
  std::vector<ParsedTriangle> Triangles;
  std::vector<std::vector<uint16_t>> GroupTriangles;
  std::vector<int8_t> GroupMaterials;
  size_t MaterialCount = 0;
  std::vector<ParsedJoint> Joints;
};

struct ParsedImage {
  uint8_t Type = 0;  // 2 or 10
  uint32_t Width = 0, Height = 0, Bits = 0;
  std::vector<uint8_t> Pixels;  // red, green, blue (, alpha), stored row order
};

struct ParsedEntry {
  uint32_t Offset, Kind, Mode;
};

struct ParsedSpecies {
  std::string Name;
  uint8_t VersionMajor = 0, VersionMinor = 0, ModelScale = 0;
  bool HasAlphaMap = false;
  std::vector<ParsedEntry> Entries;
  ParsedModel Model;
  std::vector<ParsedImage> Images;  // entries 1.. in order (alpha map first if any)
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);

// False with a reason for anything out of place.
bool ParseSpecies(const std::vector<uint8_t>& bytes, ParsedSpecies* out, std::string* why);

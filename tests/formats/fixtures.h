// Builders for the bytes of small .ms3d models, .tga images and .bfly
// containers, so every test states its fixture in a few lines. Unlike the
// writers in tools/bflywrite they also write what the readers must refuse
// (a wrong identifier or version, a name without its terminator, bytes after
// the joints), so they build the bytes themselves, from the formats' shared
// layouts.
#ifndef GOSSAMIRE_TESTS_FORMATS_FIXTURES_H
#define GOSSAMIRE_TESTS_FORMATS_FIXTURES_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "formats/bfly_file.h"
#include "formats/ms3d_format.h"
#include "formats/tga_format.h"
#include "math/vec3.h"

using Bytes = std::vector<uint8_t>;

struct ByteWriter {
  Bytes Data;
  void U8(uint32_t v) { Data.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v & 0xFF); U8(v >> 8); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); U32(v); }
  void V3(Vec3 v) { F32(v.x); F32(v.y); F32(v.z); }
  // A fixed-size character field, zero-padded (or cut) to size.
  void Chars(const std::string& s, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void Append(const Bytes& b) { Data.insert(Data.end(), b.begin(), b.end()); }
};

// Overwrites the little-endian number of size bytes at offset at.
inline void PutAt(Bytes& b, std::size_t at, uint32_t v, std::size_t size = 4) {
  for (std::size_t k = 0; k < size; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// ---- MilkShape 3D ----------------------------------------------------------
struct TestVertex {
  Vec3 Position;
  int8_t BoneId = -1;
};

struct TestTriangle {
  uint16_t Vertices[3] = {0, 1, 2};
  Vec3 Normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  float S[3] = {0, 1, 0};
  float T[3] = {0, 0, 1};
};

struct TestGroup {
  std::string Name = "group";
  std::vector<uint16_t> Triangles;
  int8_t Material = -1;
};

struct TestMaterial {
  std::string Name = "material";
  uint8_t Mode = 0;
};

struct TestKey {
  float Time;
  Vec3 Value;
};

struct TestJoint {
  std::string Name;
  std::string Parent;
  Vec3 Rotation;  // radians
  Vec3 Position;
  std::vector<TestKey> RotationKeys;
  std::vector<TestKey> TranslationKeys;
};

struct TestModel {
  std::string Id = Ms3dId;
  int32_t Version = Ms3dNewestVersion;
  std::vector<TestVertex> Vertices;
  std::vector<TestTriangle> Triangles;
  std::vector<TestGroup> Groups;
  std::vector<TestMaterial> Materials;
  float Fps = 24.0f;
  float CurrentTime = 3.5f;
  int32_t TotalFrames = 30;
  std::vector<TestJoint> Joints;
  Bytes Trailer;  // whatever follows the joints
};

inline Bytes Ms3dBytes(const TestModel& m) {
  ByteWriter w;
  w.Chars(m.Id, Ms3dIdSize);
  w.U32(static_cast<uint32_t>(m.Version));
  w.U16(static_cast<uint32_t>(m.Vertices.size()));
  for (const TestVertex& v : m.Vertices) {
    w.U8(0);
    w.V3(v.Position);
    w.U8(static_cast<uint8_t>(v.BoneId));
    w.U8(1);
  }
  w.U16(static_cast<uint32_t>(m.Triangles.size()));
  for (const TestTriangle& t : m.Triangles) {
    w.U16(0);
    for (uint16_t v : t.Vertices) w.U16(v);
    for (const Vec3& n : t.Normals) w.V3(n);
    for (float s : t.S) w.F32(s);
    for (float tt : t.T) w.F32(tt);
    w.U8(1);
    w.U8(0);
  }
  w.U16(static_cast<uint32_t>(m.Groups.size()));
  for (const TestGroup& g : m.Groups) {
    w.U8(0);
    w.Chars(g.Name, Ms3dNameSize);
    w.U16(static_cast<uint32_t>(g.Triangles.size()));
    for (uint16_t t : g.Triangles) w.U16(t);
    w.U8(static_cast<uint8_t>(g.Material));
  }
  w.U16(static_cast<uint32_t>(m.Materials.size()));
  for (const TestMaterial& mat : m.Materials) {
    w.Chars(mat.Name, Ms3dNameSize);
    for (int k = 0; k < 4 * 4; ++k) w.F32(0.25f * (k % 4));  // four colours
    w.F32(8.0f);
    w.F32(0.5f);
    w.U8(mat.Mode);
    w.Chars("wing.tga", Ms3dFileNameSize);
    w.Chars("", Ms3dFileNameSize);
  }
  w.F32(m.Fps);
  w.F32(m.CurrentTime);
  w.U32(static_cast<uint32_t>(m.TotalFrames));
  w.U16(static_cast<uint32_t>(m.Joints.size()));
  for (const TestJoint& j : m.Joints) {
    w.U8(8);
    w.Chars(j.Name, Ms3dNameSize);
    w.Chars(j.Parent, Ms3dNameSize);
    w.V3(j.Rotation);
    w.V3(j.Position);
    w.U16(static_cast<uint32_t>(j.RotationKeys.size()));
    w.U16(static_cast<uint32_t>(j.TranslationKeys.size()));
    for (const TestKey& k : j.RotationKeys) { w.F32(k.Time); w.V3(k.Value); }
    for (const TestKey& k : j.TranslationKeys) { w.F32(k.Time); w.V3(k.Value); }
  }
  w.Append(m.Trailer);
  return w.Data;
}

// One triangle on three vertices of joint 0 ("body"), in one group, one
// material: the smallest model a species can be built from.
inline TestModel TinyModel() {
  TestModel m;
  m.Vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
  m.Triangles = {TestTriangle{}};
  m.Groups = {TestGroup{"body", {0}, 0}};
  m.Materials = {TestMaterial{}};
  m.Joints = {TestJoint{"body", "", {}, {}, {}, {}}};
  return m;
}

// ---- TGA -------------------------------------------------------------------
// The 18-byte header: zero identification length, no colour map, zero origin.
inline Bytes TgaHeader(uint8_t type, uint32_t width, uint32_t height, uint8_t bits,
                       uint8_t descriptor = 0) {
  Bytes h(TgaHeaderSize, 0);
  h[TgaTypeAt] = type;
  PutAt(h, TgaWidthAt, width, 2);
  PutAt(h, TgaHeightAt, height, 2);
  h[TgaBitsAt] = bits;
  h[TgaDescriptorAt] = descriptor;
  return h;
}

// An uncompressed image from pixels given as stored (blue, green, red[, alpha]).
inline Bytes TgaUncompressed(uint32_t width, uint32_t height, uint8_t bits, const Bytes& stored) {
  Bytes b = TgaHeader(TgaTypeUncompressed, width, height, bits);
  b.insert(b.end(), stored.begin(), stored.end());
  return b;
}

// A run-length image whose packets are given as raw bytes.
inline Bytes TgaRunLength(uint32_t width, uint32_t height, uint8_t bits, const Bytes& packets) {
  Bytes b = TgaHeader(TgaTypeRunLength, width, height, bits);
  b.insert(b.end(), packets.begin(), packets.end());
  return b;
}

// A width × height 24-bit image of one colour given as red, green, blue.
inline Bytes TgaSolid(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Bytes stored;
  for (uint32_t i = 0; i < width * height; ++i) stored.insert(stored.end(), {b, g, r});
  return TgaUncompressed(width, height, 24, stored);
}

// ---- .bfly container ----------------------------------------------------------
struct TestEntry {
  Bytes Data;
  uint32_t Kind = BflyKindTexture;
  uint32_t Mode = BflyModeOpaque;
};

struct TestBfly {
  std::string Name = "Test Kind";
  uint8_t VersionMinor = BflyVersionMinor;
  uint8_t VersionMajor = BflyVersionMajor;
  uint32_t Flags = 0;
  uint8_t ModelScale = 100;
  uint8_t HasAlphaMap = 0;
  std::vector<TestEntry> Entries;
};

// Header, then the table, then the entries' data back to back, so that the
// last entry's data ends the file (a short entry runs into the end, not into
// the table).
inline Bytes BflyBytes(const TestBfly& f) {
  const uint32_t count = static_cast<uint32_t>(f.Entries.size());
  ByteWriter name;
  name.Chars(f.Name, BflyNameSize);  // cut to the field, terminator or not
  ByteWriter w;
  w.Data.assign(BflyHeaderSize + BflyEntrySize * count, 0);
  std::memcpy(w.Data.data() + BflyNameAt, name.Data.data(), BflyNameSize);
  std::memcpy(w.Data.data() + BflyMagicAt, BflyMagic, BflyMagicSize);
  w.Data[BflyVersionMinorAt] = f.VersionMinor;
  w.Data[BflyVersionMajorAt] = f.VersionMajor;
  PutAt(w.Data, BflyFlagsAt, f.Flags);
  PutAt(w.Data, BflyEntryCountAt, count);
  PutAt(w.Data, BflyTableOffsetAt, BflyHeaderSize);
  w.Data[BflyModelScaleAt] = f.ModelScale;
  w.Data[BflyHasAlphaMapAt] = f.HasAlphaMap;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = BflyHeaderSize + BflyEntrySize * i;
    PutAt(w.Data, entry + BflyEntryOffsetAt, static_cast<uint32_t>(w.Data.size()));
    PutAt(w.Data, entry + BflyEntryKindAt, f.Entries[i].Kind);
    PutAt(w.Data, entry + BflyEntryModeAt, f.Entries[i].Mode);
    w.Append(f.Entries[i].Data);
  }
  PutAt(w.Data, BflySizeCheckAt, ~static_cast<uint32_t>(w.Data.size()));
  return w.Data;
}

// Rewrites the size check after the bytes were edited.
inline void FixSizeCheck(Bytes& b) {
  PutAt(b, BflySizeCheckAt, ~static_cast<uint32_t>(b.size()));
}

// A container with the model at entry 0 and the given entries after it.
inline Bytes BflyWith(const Bytes& model, std::vector<TestEntry> more = {}, uint8_t alphaMap = 0) {
  TestBfly f;
  f.HasAlphaMap = alphaMap;
  f.Entries.push_back({model, BflyKindModel, BflyModeOpaque});
  for (TestEntry& e : more) f.Entries.push_back(std::move(e));
  return BflyBytes(f);
}

// A path in the temporary folder private to this test process (ctest runs
// tests in parallel processes); every path handed out is removed at exit,
// the latest first, so files go before the folders that hold them.
inline std::string TestTempPath(const std::string& name) {
  struct Made {
    std::vector<std::string> Paths;
    ~Made() {
      for (auto p = Paths.rbegin(); p != Paths.rend(); ++p) std::remove(p->c_str());
    }
  };
  static Made made;
  std::string path = ::testing::TempDir() + "gossamire-" + std::to_string(getpid()) + "-" + name;
  made.Paths.push_back(path);
  return path;
}

// Writes bytes to a file in the test's temporary folder and returns its path.
// The name carries the process id: CTest runs test cases side by side.
inline std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
  std::string path = TestTempPath(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// Opens the bytes as a data file (through a temporary file).
inline bool OpenBytes(BflyFile& file, const Bytes& bytes, const std::string& name = "fixture.bfly") {
  return file.Open(WriteTempFile(name, bytes).c_str());
}

#endif

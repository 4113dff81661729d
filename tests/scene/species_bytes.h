// The bytes of a small species data file: a body and two wing joints.
#ifndef GOSSAMIRE_TESTS_SCENE_SPECIES_BYTES_H
#define GOSSAMIRE_TESTS_SCENE_SPECIES_BYTES_H

#include <string>

#include "tests/formats/fixtures.h"

// Body (joint 0, root), "wingl" (1) and "wingr" (2), both children of the
// body with rest rotations of their own; one vertex belongs to no joint.
inline TestModel WingedModel(int materials = 1) {
  TestModel m;
  m.Vertices = {{{0, 0, 1}, 0},       {{0, 0, -1}, 0},   {{0, 0.3f, 0}, 0},
                {{0.5f, 0, 0.5f}, 1}, {{2, 0, 1}, 1},    {{1.5f, 0, -1}, 1},
                {{-0.5f, 0, 0.5f}, 2}, {{-2, 0, 1}, 2},  {{-1.5f, 0, -1}, 2},
                {{0, -0.5f, 0}, -1}};
  auto triangle = [](uint16_t a, uint16_t b, uint16_t c, Vec3 n) {
    TestTriangle t;
    t.Vertices[0] = a;
    t.Vertices[1] = b;
    t.Vertices[2] = c;
    for (Vec3& k : t.Normals) k = n;
    return t;
  };
  m.Triangles = {triangle(0, 1, 2, {1, 0, 0}), triangle(3, 4, 5, {0, 1, 0}),
                 triangle(6, 8, 7, {0, 1, 0}), triangle(0, 9, 1, {1, 0, 0})};
  m.Materials.assign(materials, TestMaterial{});
  m.Groups = {TestGroup{"body", {0, 3}, 0},
              TestGroup{"wings", {1, 2}, static_cast<int8_t>(materials > 1 ? 1 : 0)}};
  m.Joints = {TestJoint{"body", "", {}, {}, {}, {}},
              TestJoint{"wingl", "body", {0, 0, 0.2f}, {0.5f, 0, 0.2f}, {}, {}},
              TestJoint{"wingr", "body", {0, 0, -0.2f}, {-0.5f, 0, 0.2f}, {}, {}}};
  return m;
}

// A 2 × 2 image of one colour. (Built byte by byte: GCC 12 at -O3 takes the
// initializer-list insert of TgaSolid for an overflow once inlined here.)
inline Bytes SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
  Bytes stored;
  for (int i = 0; i < 4; ++i) {
    stored.push_back(b);
    stored.push_back(g);
    stored.push_back(r);
  }
  return TgaUncompressed(2, 2, 24, stored);
}

// A data file of the model with textures solid-coloured images.
inline Bytes SpeciesBytes(const TestModel& model, int textures = 1,
                          const std::string& name = "Test Kind") {
  TestBfly f;
  f.Name = name;
  f.Entries.push_back({Ms3dBytes(model), BflyKindModel, BflyModeOpaque});
  for (int i = 0; i < textures; ++i) {
    f.Entries.push_back({SolidTexture(static_cast<uint8_t>(40 * i), 200, 90), BflyKindTexture,
                         BflyModeOpaque});
  }
  return BflyBytes(f);
}

#endif

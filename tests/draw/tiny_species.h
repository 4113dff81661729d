// Tiny species written with the data-file writers, for tests that load them
// with the module's species loader.
#ifndef GOSSAMIRE_TESTS_DRAW_TINY_SPECIES_H
#define GOSSAMIRE_TESTS_DRAW_TINY_SPECIES_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bflywrite/bfly_writer.h"
#include "tools/bflywrite/ms3d_writer.h"
#include "tools/bflywrite/tga_writer.h"

const uint8_t Key[3] = {255, 0, 255};
const uint8_t Wing[3] = {0, 200, 0};

// A 64 × 64 picture: a green disc on the key colour (the first pixel).
inline TgaWriteImage DiscOnKey() {
  TgaWriteImage image;
  image.Width = image.Height = 64;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t* c = std::hypot(x - 31.5, y - 31.5) < 20 ? Wing : Key;
      image.Pixels.insert(image.Pixels.end(), c, c + 3);
    }
  }
  return image;
}

// A 64 × 64 picture for brightness as alpha: a light disc with a dark-grey
// (64, 64, 64) marking in its middle, on black (fully transparent).
constexpr uint8_t Marking = 64;
inline TgaWriteImage MarkedDiscOnBlack() {
  TgaWriteImage image;
  image.Width = image.Height = 64;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double r = std::hypot(x - 31.5, y - 31.5);
      const uint8_t grey = r < 8 ? Marking : r < 20 ? 220 : 0;
      image.Pixels.insert(image.Pixels.end(), {grey, grey, grey});
    }
  }
  return image;
}

// A square of side 2 × half in the plane through centre spanned by the axes
// u and v (unit steps), facing u × v, on the joint, mapped to the whole
// texture; two triangles of group 0.
inline void AddSquare(Ms3dWriteModel& m, Vec3 centre, Vec3 u, Vec3 v, float half, int8_t joint) {
  const uint16_t first = static_cast<uint16_t>(m.Vertices.size());
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  for (const auto& c : corners) {
    Ms3dWriteVertex vertex;
    vertex.Position = Vec3{centre.x + half * (c[0] * u.x + c[1] * v.x),
                           centre.y + half * (c[0] * u.y + c[1] * v.y),
                           centre.z + half * (c[0] * u.z + c[1] * v.z)};
    vertex.BoneId = joint;
    m.Vertices.push_back(vertex);
  }
  if (m.Groups.empty()) {
    Ms3dWriteGroup g;
    g.Name = "wings";
    g.MaterialIndex = 0;
    m.Groups.push_back(g);
    Ms3dWriteMaterial material;
    material.Name = "wings";
    m.Materials.push_back(material);
  }
  for (const std::array<uint16_t, 3>& corner : {std::array<uint16_t, 3>{0, 1, 2}, {0, 2, 3}}) {
    Ms3dWriteTriangle t;
    for (int k = 0; k < 3; ++k) {
      t.VertexIndices[k] = static_cast<uint16_t>(first + corner[k]);
      t.Normals[k] = n;
      t.S[k] = (corners[corner[k]][0] + 1) / 2;
      t.T[k] = 1 - (corners[corner[k]][1] + 1) / 2;
    }
    m.Groups[0].TriangleIndices.push_back(static_cast<uint16_t>(m.Triangles.size()));
    m.Triangles.push_back(t);
  }
}

inline std::vector<uint8_t> EncodeSpecies(const Ms3dWriteModel& m,
                                          const TgaWriteImage& picture = DiscOnKey(),
                                          uint32_t mode = BflyModeColourKey) {
  std::string error;
  BflyWriteSpec layout;
  layout.Name = "Tiny";
  layout.ModelScale = 130;  // unscaled at BFlySize 70
  std::vector<uint8_t> model, texture, file;
  EXPECT_TRUE(EncodeMs3d(m, 4, &model, &error)) << error;
  EXPECT_TRUE(EncodeTga(picture, TgaCompression::Uncompressed, &texture, &error)) << error;
  layout.Entries = {{BflyKindModel, 0, model}, {BflyKindTexture, mode, texture}};
  EXPECT_TRUE(EncodeBflyFile(layout, &file, &error)) << error;
  return file;
}

// A 20 × 20 square facing +z at the origin on one root joint.
inline Ms3dWriteModel TinySquareModel() {
  Ms3dWriteModel m;
  AddSquare(m, Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 10, 0);
  Ms3dWriteJoint body;
  body.Name = "body";
  m.Joints.push_back(body);
  return m;
}

// The square with the disc on the key colour, colour-keyed.
inline std::vector<uint8_t> TinyKeyedSpecies() { return EncodeSpecies(TinySquareModel()); }

// The square with the marked disc on black, brightness as alpha.
inline std::vector<uint8_t> TinyBrightnessSpecies() {
  return EncodeSpecies(TinySquareModel(), MarkedDiscOnBlack(), BflyModeBrightness);
}

// Joints "body", "wingl" at (0.1, 0.16, 0.3) and "wingr" at (-0.1, 0.16, 0.3);
// each wing a unit square standing upright above its joint (in the plane
// x = joint x, from y = joint y to joint y + 2), the body a square facing +y.
constexpr float WingJointX = 0.1f, WingJointY = 0.16f, WingJointZ = 0.3f;
inline std::vector<uint8_t> TinyWingedSpecies() {
  Ms3dWriteModel m;
  AddSquare(m, Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}, 0.3f, 0);
  AddSquare(m, Vec3{WingJointX, WingJointY + 1, WingJointZ}, Vec3{0, 0, 1}, Vec3{0, 1, 0}, 1, 1);
  AddSquare(m, Vec3{-WingJointX, WingJointY + 1, WingJointZ}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, 1, 2);
  Ms3dWriteJoint body, left, right;
  body.Name = "body";
  left.Name = "wingl";
  left.ParentName = "body";
  left.Position = Vec3{WingJointX, WingJointY, WingJointZ};
  right.Name = "wingr";
  right.ParentName = "body";
  right.Position = Vec3{-WingJointX, WingJointY, WingJointZ};
  m.Joints = {body, left, right};
  return EncodeSpecies(m);
}

#endif

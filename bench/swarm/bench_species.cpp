/*
 * Builds a simple winged model in memory and writes it out as a species file. WriteGridSpecies
 * lets AddGrid append three grids to one model, adds a material and the joints, encodes the model
 * and a plain texture, and packs both into one container. AddGrid numbers its vertices and
 * triangles from the current length of the model's lists, so each grid must be finished before the
 * next begins. The joint numbers given to AddGrid are positions in the joint list and have to
 * match its order.
 */
#include "bench/swarm/bench_species.h"

#include <cstdint>
#include <vector>

#include "tools/bflywrite/bfly_writer.h"
#include "tools/bflywrite/ms3d_writer.h"
#include "tools/bflywrite/tga_writer.h"

namespace {

// A side × side grid of vertices of one joint in the plane y = 0, from x0 to
// x0 + width and z from -1 to 1, with its triangles.
void AddGrid(Ms3dWriteModel& m, int side, float x0, float width, int8_t joint) {
  // Offset of this grid in the shared vertex list. With gridSide 24 the body has 12 * 12 = 144
  // vertices, so the left wing starts at 144 and the right wing at 144 + 576 = 720.
  const uint16_t first = static_cast<uint16_t>(m.Vertices.size());
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      Ms3dWriteVertex v;
      // Dividing by side - 1 puts the last column exactly on x0 + width. It needs a side of at
      // least 2, and so a gridSide of at least 4, because the body uses half of it.
      v.Position = Vec3{x0 + width * c / (side - 1), 0.0f, -1.0f + 2.0f * r / (side - 1)};
      v.BoneId = joint;
      m.Vertices.push_back(v);
    }
  }
  Ms3dWriteGroup group;
  group.Name = joint == 0 ? "body" : (joint == 1 ? "left" : "right");
  group.MaterialIndex = 0;
  for (int r = 0; r + 1 < side; ++r) {
    for (int c = 0; c + 1 < side; ++c) {
      const uint16_t a = static_cast<uint16_t>(first + r * side + c);
      // Splits a cell into two triangles that share a diagonal. For side 12 the first cell gives
      // 0, 12, 1 and 1, 12, 13; this winding faces +y, in agreement with the normals below.
      const uint16_t quads[2][3] = {{a, static_cast<uint16_t>(a + side), static_cast<uint16_t>(a + 1)},
                                    {static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + side),
                                     static_cast<uint16_t>(a + side + 1)}};
      for (const auto& q : quads) {
        Ms3dWriteTriangle t;
        for (int k = 0; k < 3; ++k) {
          t.VertexIndices[k] = q[k];
          t.Normals[k] = Vec3{0.0f, 1.0f, 0.0f};
          const Vec3& p = m.Vertices[q[k]].Position;
          // Maps x from -3..3 and z from -1..1 to 0..1, so one texture spans the body and both
          // wings.
          t.S[k] = (p.x + 3.0f) / 6.0f;
          t.T[k] = (p.z + 1.0f) / 2.0f;
        }
        // Taken before the push, the list's size is the index the new triangle is about to get.
        group.TriangleIndices.push_back(static_cast<uint16_t>(m.Triangles.size()));
        m.Triangles.push_back(t);
      }
    }
  }
  m.Groups.push_back(group);
}

}  // namespace

bool WriteGridSpecies(const std::string& folder, int gridSide) {
  Ms3dWriteModel m;
  AddGrid(m, gridSide / 2, -0.2f, 0.4f, 0);  // body
  AddGrid(m, gridSide, 0.2f, 2.8f, 1);       // left wing
  AddGrid(m, gridSide, -3.0f, 2.8f, 2);      // right wing
  Ms3dWriteMaterial material;
  material.Name = "wings";
  m.Materials.push_back(material);
  Ms3dWriteJoint body, left, right;
  body.Name = "body";
  left.Name = "wingl";
  left.ParentName = "body";
  // The wing joints sit at x = 0.2 and -0.2, the inner edges of the wing grids, so the wings turn
  // about the edge next to the body.
  left.Position = Vec3{0.2f, 0.0f, 0.0f};
  right.Name = "wingr";
  right.ParentName = "body";
  right.Position = Vec3{-0.2f, 0.0f, 0.0f};
  m.Joints = {body, left, right};

  TgaWriteImage image;
  image.Width = image.Height = 64;
  // Three bytes per pixel, all equal, give an even grey.
  image.Pixels.assign(64 * 64 * 3, 180);
  BflyWriteSpec layout;
  layout.Name = "Grid";
  layout.ModelScale = 130;
  std::string error;
  BflyWriteEntry model{BflyKindModel, 0, {}};
  BflyWriteEntry texture{BflyKindTexture, BflyModeOpaque, {}};
  if (!EncodeMs3d(m, 4, &model.Data, &error)) return false;
  if (!EncodeTga(image, TgaCompression::Uncompressed, &texture.Data, &error)) return false;
  layout.Entries = {model, texture};
  return WriteBflyFile(folder + "grid.bfly", layout, &error);
}

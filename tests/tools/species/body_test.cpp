// The body group of a species model as the generator builds it: a few dozen
// triangles (each is a fraction of a pixel where the saver draws it, and the
// renderer sets up every one), yet as long and as thick as the species asks,
// with legs (the shipped species) and without (bfly make's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tools/species/atlas.h"
#include "tools/species/catalog.h"
#include "tools/species/mesh.h"

namespace {

constexpr size_t kMostBodyTriangles = 64;
constexpr float kHeadFront = 1.0f;  // the head's front end; the abdomen's tip lies at -AbdomenLength

struct Extent {
  float Lo = 1e9f, Hi = -1e9f;
  void Add(float v) {
    Lo = std::min(Lo, v);
    Hi = std::max(Hi, v);
  }
  float Size() const { return Hi > Lo ? Hi - Lo : 0.0f; }
};

const Ms3dWriteGroup* BodyGroup(const Ms3dWriteModel& m) {
  for (const Ms3dWriteGroup& g : m.Groups) {
    if (g.Name == "body") return &g;
  }
  return nullptr;
}

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Where the body's triangles cross the plane {axis = at}: the extent of the
// crossing along another axis.
float Across(const Ms3dWriteModel& m, const Ms3dWriteGroup& g, int axis, float at, int along) {
  Extent e;
  for (uint16_t t : g.TriangleIndices) {
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = m.Vertices[m.Triangles[t].VertexIndices[k]].Position;
      const Vec3 q = m.Vertices[m.Triangles[t].VertexIndices[(k + 1) % 3]].Position;
      const float dp = Axis(p, axis) - at, dq = Axis(q, axis) - at;
      if (dp * dq > 0 || dp == dq) continue;
      const float f = dp / (dp - dq);
      e.Add(Axis(p, along) + f * (Axis(q, along) - Axis(p, along)));
    }
  }
  return e.Size();
}

// The widest of the body's sections across z between z0 and z1, measured
// across x (seen from above) or along y (seen from the side).
float Widest(const Ms3dWriteModel& m, const Ms3dWriteGroup& g, float z0, float z1, int along) {
  float widest = 0;
  for (float z = z0; z <= z1; z += 0.005f) widest = std::max(widest, Across(m, g, 2, z, along));
  return widest;
}

struct Row {
  std::string Name;
  SpeciesDef Def;
};

// Every shipped species as shipped, and as bfly make builds a body: no legs,
// the abdomen as long as the picture shows it, within the lengths it allows.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const SpeciesDef& def : AllSpecies()) {
    rows.push_back({def.FileName, def});
    Row made{def.FileName + " without legs", def};
    made.Def.Body.Legs = false;
    rows.push_back(made);
  }
  for (float length : {0.8f, 2.2f}) {
    Row made{"made, abdomen " + std::to_string(length), AllSpecies().front()};
    made.Def.Body.Legs = false;
    made.Def.Body.AbdomenLength = length;
    rows.push_back(made);
  }
  return rows;
}

// Checks the body's length always, and its thickness where no legs widen the
// sections under the thorax.
void CheckBody(const Row& row) {
  const BodyStyle& s = row.Def.Body;
  const Ms3dWriteModel m = BuildButterflyModel(row.Def, MakeWingFrame(row.Def));
  const Ms3dWriteGroup* body = BodyGroup(m);
  ASSERT_NE(body, nullptr);
  EXPECT_LE(body->TriangleIndices.size(), kMostBodyTriangles);
  EXPECT_GE(body->TriangleIndices.size(), 20u);  // head, thorax and abdomen all there
  // Along the midline (where neither antennae nor legs reach) from the head's
  // front to the abdomen's tip.
  const float length = Across(m, *body, 0, 0.0f, 2);
  EXPECT_NEAR(length, kHeadFront + s.AbdomenLength, 0.02f * length);
  if (s.Legs) return;
  // Behind the antennae's roots the thorax is the thickest part, seen from
  // above and from the side.
  for (int along : {0, 1}) {
    SCOPED_TRACE(along == 0 ? "across x" : "along y");
    EXPECT_NEAR(Widest(m, *body, -s.AbdomenLength, 0.9f, along), 2 * s.ThoraxRadius, 0.06f * s.ThoraxRadius);
    // The abdomen, tapering both ways, is at its widest a little under its
    // radius (0.89 of it before the body was made lean).
    const float abdomen = Widest(m, *body, -s.AbdomenLength, -0.3f, along);
    EXPECT_LE(abdomen, 2 * s.AbdomenRadius);
    EXPECT_GE(abdomen, 2 * 0.85f * s.AbdomenRadius);
  }
}

TEST(SpeciesBody, IsLeanYetAsLongAndThickAsTheSpeciesAsks) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.Name);
    CheckBody(row);
  }
}

}  // namespace

// The measures a species takes from its model, without GL.
#include <gtest/gtest.h>

#include "formats/ms3d.h"
#include "scene/species.h"
#include "tests/formats/fixtures.h"

namespace {

TEST(ModelScaleFactor, FollowsTheButterflySize) {
  struct Row {
    uint8_t modelScale;
    float sizeFactor;
    float factor;
  };
  const Row rows[] = {
      {130, 0.7f, 1.0f},
      {130, static_cast<float>(70 * 0.01), 1.0f},
      {100, 1.0f, 1.0f},
      {100, 0.0f, 0.5f},
      {0, 0.7f, 0.0f},
      {255, 0.55f, static_cast<float>(255 / ((1.0 - 0.55f) * 100.0 + 100.0))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.modelScale) << " at " << row.sizeFactor);
    EXPECT_EQ(ModelScaleFactor(row.modelScale, row.sizeFactor), row.factor);
  }
}

TEST(ModelExtent, LargestAbsoluteCoordinate) {
  Ms3dModel m;
  m.VertexCount = 2;
  m.Vertices = std::make_unique<Ms3dVertex[]>(2);
  m.Vertices[0].Position = {1, -4, 2};
  m.Vertices[1].Position = {3, 0, -3.5f};
  EXPECT_EQ(ModelExtent(m), 4.0f);
  EXPECT_EQ(ModelExtent(Ms3dModel{}), 0.0f);
}

// Different case, a trailing space or an added digit rules a name out. In the last row wingl is
// both joint 0 and joint 2, and 2 is reported.
TEST(FindWingJoints, ExactNamesAndTheLastOneWins) {
  struct Row {
    std::vector<std::string> names;
    int32_t left, right;
  };
  const Row rows[] = {
      {{"body", "wingl", "wingr"}, 1, 2},
      {{"wingr", "wingl"}, 1, 0},  // index 0 reads as "none"
      {{"body", "Wingl", "WINGR"}, 0, 0},
      {{"body", "wingl ", "wingr2"}, 0, 0},
      {{"wingl", "body", "wingl", "wingr", "wingr"}, 2, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.left * 10 + row.right);
    Ms3dModel m;
    m.JointCount = static_cast<uint16_t>(row.names.size());
    m.Joints = std::make_unique<Ms3dJoint[]>(row.names.size());
    for (std::size_t i = 0; i < row.names.size(); ++i) {
      std::snprintf(m.Joints[i].Name, sizeof m.Joints[i].Name, "%s", row.names[i].c_str());
    }
    // Neither start value can be a joint index, so the expected zeros show that both outputs are
    // written even when no name matches.
    int32_t left = -9, right = -9;
    FindWingJoints(m, &left, &right);
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(right, row.right);
  }
}

}  // namespace

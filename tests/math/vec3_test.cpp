#include "math/vec3.h"

#include <gtest/gtest.h>

namespace {

TEST(Vec3Test, SubtractsComponentwise) {
  const Vec3 d = Vec3Sub(Vec3{5.5f, -2.0f, 0.25f}, Vec3{1.5f, 3.0f, -0.75f});
  EXPECT_EQ(d.x, 4.0f);
  EXPECT_EQ(d.y, -5.0f);
  EXPECT_EQ(d.z, 1.0f);
}

TEST(Vec3Test, LengthSquaredSumsInDouble) {
  // 4097^2 = 16785409 needs 25 bits. Summed in double the total 16785410
  // fits a float exactly; summed in float the first square already rounds
  // down and the result would be 16785408.
  EXPECT_EQ(Vec3LengthSquared(Vec3{4097.0f, 1.0f, 0.0f}), 16785410.0f);
  EXPECT_EQ(Vec3LengthSquared(Vec3{3.0f, -4.0f, 12.0f}), 169.0f);
}

TEST(Vec3Test, DistanceSquaredOfPointWithItselfIsZero) {
  const Vec3 points[] = {
      {0.0f, 0.0f, 0.0f},
      {1.0f, -2.0f, 3.0f},
      {-40.5f, 1e6f, 1e-7f},
      {3.4e38f, -3.4e38f, 1.17e-38f},
  };
  for (const Vec3& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
    EXPECT_EQ(DistanceSquared(p, p), 0.0f);
  }
}

TEST(Vec3Test, DistanceSquaredRoundsEachDifferenceToFloat) {
  // 16777218 - 1 = 2^24 + 1 rounds to 2^24 as a float, whose square is
  // exactly 2^48; squaring the unrounded difference would give 2^48 + 2^25.
  const Vec3 a{16777218.0f, 0.0f, 0.0f};
  const Vec3 b{1.0f, 0.0f, 0.0f};
  EXPECT_EQ(DistanceSquared(a, b), 281474976710656.0f);
  EXPECT_EQ(DistanceSquared(Vec3{1.0f, 2.0f, 3.0f}, Vec3{4.0f, 6.0f, 15.0f}), 169.0f);
}

}  // namespace

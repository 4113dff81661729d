/*
 * Checks the generated species files as data: joints, wing geometry, size in the scene, texture
 * transparency and triangle counts, and that the generator repeats itself byte for byte. The
 * fixture loads the files once, and its tests only read that shared list. Texture coverage is
 * worked out in texels: triangle corners are scaled to the image, wing triangles are rasterised
 * into a mask, and each visible texel must lie in that mask or in the box round the body. The
 * generator test stands apart and runs the tool itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/tools/species/shipped_species.h"

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers must
// check for emptiness before they compare two results.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Loading decodes every texture, so it is done once for the whole suite. A test must not change
// species_, since the others see the same objects.
class ShippedSpeciesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const std::string& name : SpeciesFiles()) {
      species_.emplace_back();
      // A failed load still leaves its element in the list with Error set, and the first test
      // below reports it by file name.
      LoadShippedSpecies(SPECIES_DIR, name, &species_.back());
    }
  }
  static void TearDownTestSuite() { species_.clear(); }
  static std::vector<ShippedSpecies> species_;
};

std::vector<ShippedSpecies> ShippedSpeciesTest::species_;

TEST_F(ShippedSpeciesTest, AtLeastEightFilesReadCleanlyIncludingTheDefaultOne) {
  ASSERT_GE(species_.size(), 8u);
  bool has_default = false;
  std::set<std::string> names;
  for (const ShippedSpecies& s : species_) {
    SCOPED_TRACE(s.FileName);
    EXPECT_EQ(s.Error, "");
    has_default = has_default || s.FileName == "GOT-F.bfly";
    EXPECT_NE(s.Header.Name[0], 0);
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // is found across files.
    EXPECT_TRUE(names.insert(s.Header.Name).second) << "display name used twice: " << s.Header.Name;
    EXPECT_TRUE(s.Header.VersionMajor == 1 && s.Header.VersionMinor == 0);
    // With an alpha map, image 0 is the map, so one real texture makes two images.
    EXPECT_GE(s.Images.size(), s.Header.HasAlphaMap ? 2u : 1u);
  }
  EXPECT_TRUE(has_default);
}

TEST_F(ShippedSpeciesTest, WingJointsSitOnTheBodyAndCarryUprightTwoLayerWings) {
  for (const ShippedSpecies& s : species_) {
    SCOPED_TRACE(s.FileName);
    const Ms3dModel& m = s.Model;
    const int body = JointIndex(m, "body"), left = JointIndex(m, "wingl"), right = JointIndex(m, "wingr");
    ASSERT_GE(body, 0);
    ASSERT_GT(left, 0);  // index 0 would read as "no wing joint"
    ASSERT_GT(right, 0);
    EXPECT_STREQ(m.Joints[left].ParentName, "body");
    EXPECT_STREQ(m.Joints[right].ParentName, "body");
    EXPECT_GT(m.Joints[left].Position.x, 0.0f);  // the butterfly's left is +x
    EXPECT_FLOAT_EQ(m.Joints[right].Position.x, -m.Joints[left].Position.x);

    // Wings are modelled folded upright: in the plane x = joint x, above the
    // joint, so the beat's rotation about z opens them.
    for (int i = 0; i < m.VertexCount; ++i) {
      const Ms3dVertex& v = m.Vertices[i];
      if (v.BoneId != left && v.BoneId != right) continue;
      const Vec3 j = m.Joints[v.BoneId].Position;
      EXPECT_FLOAT_EQ(v.Position.x, j.x);
      // The small allowance is for rounding: a vertex at the joint's own height may come out a
      // hair below it.
      EXPECT_GE(v.Position.y, j.y - 1e-5f);
    }
    // Every triangle winds the way its normals face (back faces are culled),
    // and each wing shows one layer to each side.
    int facing[2][2] = {};
    for (int i = 0; i < m.TriangleCount; ++i) {
      const Ms3dTriangle& t = m.Triangles[i];
      const Vec3 a = m.Vertices[t.VertexIndices[0]].Position, b = m.Vertices[t.VertexIndices[1]].Position,
                 c = m.Vertices[t.VertexIndices[2]].Position;
      // The sum of the corner normals is not normalised, because only the sign of its dot product
      // with the winding's normal matters. A triangle without area gives 0 and fails too.
      const Vec3 n = {t.Normals[0].x + t.Normals[1].x + t.Normals[2].x,
                      t.Normals[0].y + t.Normals[1].y + t.Normals[2].y,
                      t.Normals[0].z + t.Normals[1].z + t.Normals[2].z};
      EXPECT_GT(Dot(Cross(Sub(b, a), Sub(c, a)), n), 0.0f) << "triangle " << i;
      const int bone = m.Vertices[t.VertexIndices[0]].BoneId;
      if (bone == left || bone == right) facing[bone == left ? 0 : 1][n.x > 0 ? 1 : 0]++;
    }
    EXPECT_GT(facing[0][0], 0);
    EXPECT_EQ(facing[0][0], facing[0][1]);
    EXPECT_EQ(facing[1][0], facing[1][1]);
  }
}

TEST_F(ShippedSpeciesTest, WingspanAndScaleSuitTheScene) {
  std::set<int> scales;
  for (const ShippedSpecies& s : species_) {
    SCOPED_TRACE(s.FileName);
    const Ms3dModel& m = s.Model;
    const int left = JointIndex(m, "wingl");
    ASSERT_GE(left, 0);
    // The wings stand upright in the model, so the greatest height above the joint is the wing's
    // length once opened.
    float reach = 0;
    for (int i = 0; i < m.VertexCount; ++i) {
      if (m.Vertices[i].BoneId == left) reach = std::max(reach, m.Vertices[i].Position.y - m.Joints[left].Position.y);
    }
    // Opened flat, the span is twice the joint's offset plus the wing; at the
    // default size the model is scaled by ModelScale / 130.
    const float span = 2 * (m.Joints[left].Position.x + reach) * s.Header.ModelScale / 130.0f;
    EXPECT_GE(span, 4.0f);
    EXPECT_LE(span, 7.5f);
    RecordProperty(s.FileName, std::to_string(span));
    // The set keeps each scale once, so its size at the end counts different scales, not files.
    scales.insert(s.Header.ModelScale);
  }
  EXPECT_GE(scales.size(), 5u);
}

TEST_F(ShippedSpeciesTest, TexturesAreClearRoundTheEdgeAndTogetherUseEveryPath) {
  // These flags gather over all species and are checked only after the loop: no single file has to
  // use every path, but the files together must.
  bool colour_key = false, brightness = false, alpha_map = false, own_alpha = false;
  bool raw = false, run_length = false, variants = false;
  for (const ShippedSpecies& s : species_) {
    SCOPED_TRACE(s.FileName);
    const bool has_map = s.Header.HasAlphaMap != 0;
    alpha_map = alpha_map || has_map;
    variants = variants || s.Images.size() - (has_map ? 1 : 0) >= 2;
    for (const ShippedImage& img : s.Images) {
      const TextureImage& t = *img.Image;
      EXPECT_GE(t.Width, 256u);
      EXPECT_GE(t.Height, 256u);
      // A power of two shares no bit with the number below it: 256 & 255 is 0, whereas 300 & 299
      // is 296.
      EXPECT_EQ(t.Width & (t.Width - 1), 0u);  // sizes OpenGL 1.1 takes
      EXPECT_EQ(t.Height & (t.Height - 1), 0u);
      raw = raw || img.Type == 2;
      run_length = run_length || img.Type == 10;
      if (img.Rgba.empty()) continue;  // the alpha map itself
      EXPECT_EQ(img.Kind, 1u);
      colour_key = colour_key || (!has_map && img.Mode == 1);
      brightness = brightness || (!has_map && img.Mode == 2);
      own_alpha = own_alpha || (!has_map && t.BitsPerPixel == 32 && img.Mode != 1 && img.Mode != 2);
      // As uploaded: a clear margin all round, and a good part of the
      // picture (nearly) opaque.
      size_t opaque = 0;
      for (uint32_t y = 0; y < t.Height; ++y) {
        for (uint32_t x = 0; x < t.Width; ++x) {
          const uint8_t alpha = img.Rgba[(size_t(y) * t.Width + x) * 4 + 3];
          opaque += alpha >= 200;
          // Skips the inside, leaving a border 4 texels wide. In a 256-texel row that is columns 0
          // to 3 and 252 to 255.
          if (x >= 4 && y >= 4 && x < t.Width - 4 && y < t.Height - 4) continue;
          // Stops the test at the first bad texel; an expectation that carried on could report
          // thousands for one picture.
          ASSERT_EQ(alpha, 0) << "at " << x << "," << y;
        }
      }
      // More than a tenth of the texels must be nearly opaque: for 256 by 256 that is at least
      // 6554.
      EXPECT_GT(opaque, size_t(t.Width) * t.Height / 10);
    }
  }
  EXPECT_TRUE(colour_key);
  EXPECT_TRUE(brightness);
  EXPECT_TRUE(alpha_map);
  EXPECT_TRUE(own_alpha);
  EXPECT_TRUE(raw);
  EXPECT_TRUE(run_length);
  EXPECT_TRUE(variants);
}

struct TexelBox {
  // Starts inside out, so the first corner sets all four sides, and a box that never received a
  // corner holds no point.
  float X0 = 1e9f, Y0 = 1e9f, X1 = -1e9f, Y1 = -1e9f;
  bool Holds(float x, float y) const { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }
};

// A triangle's corners in texels, rows in stored order (GL t = 1 - T).
void TexelCorners(const Ms3dTriangle& t, uint32_t w, uint32_t h, float x[3], float y[3]) {
  // S = 0.25 on a 256-texel width gives x = 64, and T = 1 gives row 0. The results are texel
  // edges, so a texel's centre lies half a texel further on.
  for (int k = 0; k < 3; ++k) {
    x[k] = t.S[k] * w;
    y[k] = (1.0f - t.T[k]) * h;
  }
}

// Picks triangles from the groups whose name begins with "wing", or from all the other groups when
// wings is false. Each group thus falls on exactly one side, and whatever is not a wing counts as
// body.
std::vector<int> GroupTriangles(const Ms3dModel& m, bool wings) {
  std::vector<int> out;
  for (int g = 0; g < m.GroupCount; ++g) {
    const Ms3dGroup& group = m.Groups[g];
    if ((std::strncmp(group.Name, "wing", 4) == 0) != wings) continue;
    for (int i = 0; i < group.TriangleCount; ++i) {
      if (group.TriangleIndices[i] < m.TriangleCount) out.push_back(group.TriangleIndices[i]);
    }
  }
  return out;
}

// Marks the texels whose centres the texture footprint of some wing triangle
// covers, give or take a quarter texel.
std::vector<bool> TexelsUnderWings(const Ms3dModel& m, uint32_t w, uint32_t h) {
  std::vector<bool> covered(size_t(w) * h, false);
  const float slack = 0.25f;
  for (int i : GroupTriangles(m, true)) {
    float x[3], y[3];
    TexelCorners(m.Triangles[i], w, h, x, y);
    // Twice the signed area. Its sign tells which way the corners run in the texture, which may
    // differ between triangles.
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    // Slivers without area cover nothing. Skipping them also keeps the edge lengths below from
    // being zero, as a triangle with area has no zero-length edge.
    if (std::fabs(area) < 1e-6f) continue;
    const float sign = area > 0 ? 1.0f : -1.0f;
    // The search box reaches one texel beyond the corners, more than the slack needs, and is
    // clamped to the image so that the mask is never indexed outside it.
    const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}) - 1)));
    const int x1 = std::min(int(w) - 1, int(std::ceil(std::max({x[0], x[1], x[2]}) + 1)));
    const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}) - 1)));
    const int y1 = std::min(int(h) - 1, int(std::ceil(std::max({y[0], y[1], y[2]}) + 1)));
    for (int py = y0; py <= y1; ++py) {
      for (int px = x0; px <= x1; ++px) {
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
          const int j = (k + 1) % 3;
          const float ex = x[j] - x[k], ey = y[j] - y[k];
          // Distance in texels from the texel's centre to the edge line, positive on the inner
          // side thanks to sign. For an edge from (0,1) to (4,1) with the triangle below it in
          // larger y, row 0 gives -0.5 and is left out, row 1 gives 0.5.
          const float d = sign * (ex * (py + 0.5f - y[k]) - ey * (px + 0.5f - x[k])) / std::hypot(ex, ey);
          inside = d >= -slack;
        }
        if (inside) covered[size_t(py) * w + px] = true;
      }
    }
  }
  return covered;
}

// The box round the body's texture footprint, grown by a texel.
TexelBox BodyTexels(const Ms3dModel& m, uint32_t w, uint32_t h) {
  TexelBox box;
  for (int i : GroupTriangles(m, false)) {
    float x[3], y[3];
    TexelCorners(m.Triangles[i], w, h, x, y);
    for (int k = 0; k < 3; ++k) {
      // The extra texel on each side makes room for texels the body's edge only touches.
      box.X0 = std::min(box.X0, x[k] - 1);
      box.X1 = std::max(box.X1, x[k] + 1);
      box.Y0 = std::min(box.Y0, y[k] - 1);
      box.Y1 = std::max(box.Y1, y[k] + 1);
    }
  }
  return box;
}

// The models are lean, and the texture's transparency, not the polygons,
// shapes the wings' outline: every texel outside the body's pictures that
// shows (alpha above zero, so whatever the alpha test's threshold) lies under
// some wing triangle.
TEST_F(ShippedSpeciesTest, LeanModelsDrawEveryVisibleTexel) {
  for (const ShippedSpecies& s : species_) {
    SCOPED_TRACE(s.FileName);
    EXPECT_LE(s.Model.TriangleCount, 400);
    for (const ShippedImage& img : s.Images) {
      if (img.Rgba.empty()) continue;
      const TextureImage& t = *img.Image;
      const std::vector<bool> covered = TexelsUnderWings(s.Model, t.Width, t.Height);
      const TexelBox body = BodyTexels(s.Model, t.Width, t.Height);
      size_t missed = 0, first = 0;
      for (size_t i = 0; i < covered.size(); ++i) {
        // The mask and the pixels share one row order, so index i means the same texel in both; i
        // % width is its column and i / width its row.
        if (img.Rgba[i * 4 + 3] == 0 || covered[i]) continue;
        if (body.Holds(i % t.Width + 0.5f, i / t.Width + 0.5f)) continue;
        // Counts all the misses but remembers only the first, so a bad texture yields one failure
        // with a place to look at.
        if (missed++ == 0) first = i;
      }
      EXPECT_EQ(missed, 0u) << "first at " << first % t.Width << "," << first / t.Width;
    }
  }
}

// The files the build made carry the lean body: the body group (body, head,
// eyes, antennae, legs) stays within a few dozen triangles.
TEST_F(ShippedSpeciesTest, BodyGroupHasAtMost64Triangles) {
  for (const ShippedSpecies& s : species_) {
    SCOPED_TRACE(s.FileName);
    const Ms3dModel& m = s.Model;
    int body_groups = 0;
    for (int g = 0; g < m.GroupCount; ++g) {
      // Comparing over the full size of the field demands the exact name: "body2" would not match,
      // and a name without a terminator is not read past its end.
      if (std::strncmp(m.Groups[g].Name, "body", sizeof m.Groups[g].Name) != 0) continue;
      ++body_groups;
      EXPECT_LE(m.Groups[g].TriangleCount, 64);
      EXPECT_GT(m.Groups[g].TriangleCount, 0);
    }
    EXPECT_EQ(body_groups, 1);
  }
}

// Runs the generator into a fresh folder for a few species.
std::string Generate(const std::string& tag) {
  // The tag separates the two runs of one test, and the process id separates test processes
  // running at the same time.
  const std::string dir = ::testing::TempDir() + "species_" + tag + "_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  // The quotes keep paths with spaces in one piece when the shell splits the command.
  const std::string cmd =
      std::string("\"") + MAKE_SPECIES + "\" \"" + dir + "\" GOT-F.bfly Brimstone.bfly CommonBlue.bfly";
  // An ASSERT would not compile here, since it returns without a value and this function returns a
  // string.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

TEST(SpeciesGenerator, GeneratesTheSameBytesEveryTime) {
  const std::string a = Generate("a"), b = Generate("b");
  for (const char* name : {"GOT-F.bfly", "Brimstone.bfly", "CommonBlue.bfly"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> first = ReadWholeFile(a + "/" + name);
    // Two missing files would both read as empty and compare equal, so the first must have content
    // before the comparisons mean anything.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == ReadWholeFile(b + "/" + name));
    // The build's own copy must match as well, so output that depended on the folder would show up
    // here.
    EXPECT_TRUE(first == ReadWholeFile(std::string(SPECIES_DIR) + "/" + name));
    std::remove((a + "/" + name).c_str());
    std::remove((b + "/" + name).c_str());
  }
  // rmdir removes only empty folders, hence the deletion of each file in the loop above.
  rmdir(a.c_str());
  rmdir(b.c_str());
}

}  // namespace

/*
 * Checks the .bfly files in SPECIES_DIR: that they parse, that their wings are built to open from
 * an upright fold, that spans and textures keep within set limits, and that the files together
 * cover each texture variant looked for. SetUpTestSuite parses them once into parsed_, which the
 * ShippedSpecies tests only read. A parse error is stored there and reported by the first test,
 * while the others work on whatever was parsed. The generator test stands apart: it runs the
 * MAKE_SPECIES program twice and compares the results with each other and with the shipped files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/species/species_files.h"

namespace {

std::vector<std::string> SpeciesFiles() {
  std::vector<std::string> names;
  if (DIR* d = opendir(SPECIES_DIR)) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".bfly") == 0) names.push_back(n);
    }
    closedir(d);
  }
  // readdir gives no fixed order; sorting keeps the reports the same from run to run. A folder
  // that cannot be opened gives an empty list, which the minimum of eight files then catches.
  std::sort(names.begin(), names.end());
  return names;
}

int JointIndex(const ParsedModel& m, const char* name) {
  for (size_t i = 0; i < m.Joints.size(); ++i) {
    if (m.Joints[i].Name == name) return int(i);
  }
  return -1;
}

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class ShippedSpecies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const std::string& name : SpeciesFiles()) {
      ParsedSpecies s;
      std::string why;
      const bool ok = ParseSpecies(ReadWholeFile(std::string(SPECIES_DIR) + "/" + name), &s, &why);
      parsed_.push_back({name, ok ? "" : why, s});
    }
  }
  struct File {
    std::string Name;
    std::string Error;
    ParsedSpecies Species;
  };
  static std::vector<File> parsed_;
};

std::vector<ShippedSpecies::File> ShippedSpecies::parsed_;

TEST_F(ShippedSpecies, AtLeastEightValidFilesIncludingTheDefaultOne) {
  ASSERT_GE(parsed_.size(), 8u);
  bool has_default = false;
  std::set<std::string> names;
  for (const File& f : parsed_) {
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(f.Error, "");
    has_default = has_default || f.Name == "GOT-F.bfly";
    const ParsedSpecies& s = f.Species;
    EXPECT_FALSE(s.Name.empty());
    EXPECT_TRUE(names.insert(s.Name).second) << "display name used twice: " << s.Name;
    EXPECT_TRUE(s.VersionMajor == 1 && s.VersionMinor == 0);
    EXPECT_EQ(s.Model.Version, 4);
    // An alpha map takes the first image slot, so such a species needs at least one more picture.
    EXPECT_GE(s.Images.size(), s.HasAlphaMap ? 2u : 1u);
  }
  EXPECT_TRUE(has_default);
}

TEST_F(ShippedSpecies, WingJointsSitOnTheBodyAndCarryUprightTwoLayerWings) {
  for (const File& f : parsed_) {
    SCOPED_TRACE(f.Name);
    const ParsedModel& m = f.Species.Model;
    const int body = JointIndex(m, "body"), left = JointIndex(m, "wingl"), right = JointIndex(m, "wingr");
    // These stop the test at a missing joint, since the indices are used on Joints below.
    ASSERT_GE(body, 0);
    ASSERT_GT(left, 0);  // index 0 would read as "no wing joint"
    ASSERT_GT(right, 0);
    EXPECT_EQ(m.Joints[left].Parent, "body");
    EXPECT_EQ(m.Joints[right].Parent, "body");
    EXPECT_GT(m.Joints[left].Position.x, 0.0f);  // the butterfly's left is +x
    EXPECT_FLOAT_EQ(m.Joints[right].Position.x, -m.Joints[left].Position.x);

    // Wings are modelled folded upright: in the plane x = joint x, above the
    // joint, so the beat's rotation about z opens them.
    for (const ParsedVertex& v : m.Vertices) {
      if (v.BoneId != left && v.BoneId != right) continue;
      const Vec3 j = m.Joints[v.BoneId].Position;
      EXPECT_FLOAT_EQ(v.Position.x, j.x);
      EXPECT_GE(v.Position.y, j.y - 1e-5f);
    }
    // Every triangle winds the way its normals face (back faces are culled),
    // and each wing shows one layer to each side.
    int facing[3][2] = {};
    for (const ParsedTriangle& t : m.Triangles) {
      const Vec3 a = m.Vertices[t.Vertex[0]].Position, b = m.Vertices[t.Vertex[1]].Position,
                 c = m.Vertices[t.Vertex[2]].Position;
      const Vec3 n = {t.Normal[0].x + t.Normal[1].x + t.Normal[2].x, t.Normal[0].y + t.Normal[1].y + t.Normal[2].y,
                      t.Normal[0].z + t.Normal[1].z + t.Normal[2].z};
      // The cross product of the edges must point to the same side as the summed normals; (0,0,0),
      // (1,0,0), (0,1,0) in that order face +z.
      EXPECT_GT(Dot(Cross(Sub(b, a), Sub(c, a)), n), 0.0f);
      const int bone = m.Vertices[t.Vertex[0]].BoneId;
      // Row 1 counts the left wing and row 2 the right, column 1 the triangles facing +x; the
      // first vertex decides the wing.
      if (bone == left || bone == right) facing[bone == left ? 1 : 2][n.x > 0 ? 1 : 0]++;
    }
    // Rules out a left wing with no triangles, for which the next line would hold as 0 == 0.
    EXPECT_GT(facing[1][0], 0);
    EXPECT_EQ(facing[1][0], facing[1][1]);
    EXPECT_EQ(facing[2][0], facing[2][1]);
  }
}

TEST_F(ShippedSpecies, WingspanAndScaleSuitTheScene) {
  std::set<int> scales;
  for (const File& f : parsed_) {
    SCOPED_TRACE(f.Name);
    const ParsedModel& m = f.Species.Model;
    const int left = JointIndex(m, "wingl");
    ASSERT_GE(left, 0);
    float reach = 0;
    for (const ParsedVertex& v : m.Vertices) {
      // The wing stands upright in the model, so its height above the joint becomes its sideways
      // reach once opened.
      if (v.BoneId == left) reach = std::max(reach, v.Position.y - m.Joints[left].Position.y);
    }
    // Opened flat, the span is twice the joint's offset plus the wing; at the
    // default size the model is scaled by ModelScale / 130.
    const float span = 2 * (m.Joints[left].Position.x + reach) * f.Species.ModelScale / 130.0f;
    EXPECT_GE(span, 4.0f);
    EXPECT_LE(span, 7.5f);
    RecordProperty(f.Name, std::to_string(span));
    scales.insert(f.Species.ModelScale);
  }
  EXPECT_GE(scales.size(), 5u);
}

TEST_F(ShippedSpecies, TexturesAreLargeAndTogetherUseEveryPath) {
  bool colour_key = false, brightness = false, alpha_map = false, own_alpha = false;
  bool raw = false, run_length = false, variants = false;
  for (const File& f : parsed_) {
    SCOPED_TRACE(f.Name);
    const ParsedSpecies& s = f.Species;
    alpha_map = alpha_map || s.HasAlphaMap;
    // Skips the alpha map, so that only the pictures after it count as variants.
    const size_t first = s.HasAlphaMap ? 1 : 0;
    variants = variants || s.Images.size() - first >= 2;
    for (size_t i = 0; i < s.Images.size(); ++i) {
      const ParsedImage& img = s.Images[i];
      // Entry 0 is the model, so image i belongs to entry i + 1.
      const ParsedEntry& e = s.Entries[i + 1];
      EXPECT_GE(img.Width, 256u);
      EXPECT_GE(img.Height, 256u);
      // Zero for a power of two: 256 & 255 is 0, while 300 & 299 is 296.
      EXPECT_EQ(img.Width & (img.Width - 1), 0u);  // a size OpenGL 1.1 takes
      EXPECT_EQ(img.Height & (img.Height - 1), 0u);
      raw = raw || img.Type == 2;
      run_length = run_length || img.Type == 10;
      if (s.HasAlphaMap) {
        EXPECT_EQ(img.Bits, 24u);
        continue;
      }
      EXPECT_EQ(e.Kind, 1u);
      brightness = brightness || e.Mode == 2;
      own_alpha = own_alpha || (img.Bits == 32 && e.Mode != 1 && e.Mode != 2);
      if (e.Mode == 1) {
        colour_key = true;
        // The key is the first stored pixel; a clean margin of it runs all
        // round the picture.
        const size_t bytes = img.Bits / 8;
        for (uint32_t y = 0; y < img.Height; ++y) {
          for (uint32_t x = 0; x < img.Width; ++x) {
            // Passes over the inside, leaving a border four pixels wide: at width 256, columns 0
            // to 3 and 252 to 255 are compared in each row.
            if (x >= 4 && y >= 4 && x < img.Width - 4 && y < img.Height - 4) continue;
            // Three bytes are compared, so alpha is ignored in 32-bit pictures.
            ASSERT_EQ(0, std::memcmp(&img.Pixels[(size_t(y) * img.Width + x) * bytes], &img.Pixels[0], 3))
                << "at " << x << "," << y;
          }
        }
      }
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

// Runs the generator into a fresh folder for a few species.
std::string Generate(const std::string& tag) {
  // The tag separates the two runs of one process, the process id those of different ones.
  const std::string dir = ::testing::TempDir() + "species_" + tag + "_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  const std::string cmd = std::string("\"") + MAKE_SPECIES + "\" \"" + dir + "\" GOT-F.bfly Brimstone.bfly CommonBlue.bfly";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

TEST(SpeciesGenerator, GeneratesTheSameBytesEveryTime) {
  const std::string a = Generate("a"), b = Generate("b");
  for (const char* name : {"GOT-F.bfly", "Brimstone.bfly", "CommonBlue.bfly"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> first = ReadWholeFile(a + "/" + name);
    // ReadWholeFile gives an empty vector for a missing file, and two missing files would compare
    // equal.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == ReadWholeFile(b + "/" + name));
    EXPECT_TRUE(first == ReadWholeFile(std::string(SPECIES_DIR) + "/" + name));
    std::remove((a + "/" + name).c_str());
    std::remove((b + "/" + name).c_str());
  }
  // rmdir removes only an empty folder, so the files go first.
  rmdir(a.c_str());
  rmdir(b.c_str());
}

}  // namespace

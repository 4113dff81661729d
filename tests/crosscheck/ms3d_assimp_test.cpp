// Our MilkShape reader against an independent one: Debian's assimp ("assimp
// info") on the MilkShape models of Debian's assimp test models, files no one
// here wrote. Each model is wrapped as entry 0 of a data file, with a tiny
// texture, and read by ReadMs3d as the species loader reads it; assimp reads
// the .ms3d itself without post-processing ("-r"), so its counts are those of
// its importer alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "formats/bfly_file.h"
#include "formats/ms3d.h"
#include "tests/crosscheck/whole_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/process.h"
#include "tools/bflywrite/bfly_writer.h"
#include "tools/bflywrite/tga_writer.h"

namespace {

const char* const ModelFolder = "/usr/share/assimp/models/MS3D";

struct AssimpMesh {
  long Vertices = 0;
  long Bones = 0;
  long Faces = 0;
};

// What "assimp info -r -v" reports of a model.
struct AssimpInfo {
  long Meshes = -1, Materials = -1, Vertices = -1, Faces = -1, Bones = -1;
  std::vector<AssimpMesh> MeshList;
  std::vector<std::string> MaterialNames;
  std::set<std::string> TextureRefs;
  double Min[3] = {}, Max[3] = {};
  bool HasBounds = false;
};

bool ParseAssimpInfo(const std::string& text, AssimpInfo* info) {
  const std::regex count(R"(^(Meshes|Materials|Vertices|Faces|Bones):\s+(\d+)$)");
  const std::regex mesh(R"(^\s+\d+ \(.*\): \[(\d+) / (\d+) / (\d+) \|.*)");
  const std::regex material(R"(^    '(.*)' \(prop\).*)");
  const std::regex textureRef(R"(^    '(.*)'$)");
  const std::regex point(R"(^(Minimum|Maximum) point\s+\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\))");
  std::istringstream lines(text);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, count)) {
      const long value = std::stol(m[2]);
      if (m[1] == "Meshes") info->Meshes = value;
      if (m[1] == "Materials") info->Materials = value;
      if (m[1] == "Vertices") info->Vertices = value;
      if (m[1] == "Faces") info->Faces = value;
      if (m[1] == "Bones") info->Bones = value;
    } else if (std::regex_match(line, m, mesh)) {
      info->MeshList.push_back({std::stol(m[1]), std::stol(m[2]), std::stol(m[3])});
    } else if (std::regex_match(line, m, material)) {
      info->MaterialNames.push_back(m[1]);
    } else if (std::regex_match(line, m, textureRef)) {
      info->TextureRefs.insert(m[1]);
    } else if (std::regex_match(line, m, point)) {
      double* target = m[1] == "Minimum" ? info->Min : info->Max;
      for (int k = 0; k < 3; ++k) target[k] = std::stod(m[2 + k]);
      info->HasBounds = true;
    }
  }
  return info->Meshes >= 0 && info->Faces >= 0 && info->Vertices >= 0 && info->Bones >= 0 &&
         info->Materials >= 0;
}

// The .ms3d bytes as entry 0 of a data file with one 2 × 2 texture.
bool WrapModel(const std::vector<uint8_t>& model, const std::string& path) {
  TgaWriteImage texture;
  texture.Width = 2;
  texture.Height = 2;
  texture.Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  BflyWriteSpec layout;
  layout.Name = "Crosscheck";
  layout.Entries.push_back({BflyKindModel, 0, model});
  layout.Entries.push_back({BflyKindTexture, BflyModeOpaque, {}});
  std::string error;
  return EncodeTga(texture, TgaCompression::Uncompressed, &layout.Entries[1].Data, &error) &&
         WriteBflyFile(path, layout, &error);
}

std::string FieldText(const char* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

class Ms3dAssimp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("assimp")) GTEST_SKIP() << "assimp (assimp-utils) is not installed";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ModelFolder, error)) {
      if (entry.path().extension() == ".ms3d") Models.push_back(entry.path().string());
    }
    if (Models.empty()) GTEST_SKIP() << "no models in " << ModelFolder << " (assimp-testmodels)";
    std::sort(Models.begin(), Models.end());
  }
  std::vector<std::string> Models;
};

TEST_F(Ms3dAssimp, CountsAgreeOnEveryThirdPartyModel) {
  for (const std::string& path : Models) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    const std::string wrapped =
        ::testing::TempDir() + std::filesystem::path(path).stem().string() + ".bfly";
    ASSERT_TRUE(WrapModel(bytes, wrapped));

    BflyFile file;
    ASSERT_TRUE(file.Open(wrapped.c_str())) << BflyErrorText(file.Error);
    ASSERT_TRUE(file.SelectEntry(0));
    ClearCapturedMessages();
    Ms3dModel model;
    ASSERT_TRUE(ReadMs3d(model, &file));
    EXPECT_TRUE(CapturedMessages().empty());

    const ProcessResult run = RunProcess("assimp", {"info", path, "-r", "-v"});
    ASSERT_EQ(run.ExitCode, 0);
    AssimpInfo info;
    ASSERT_TRUE(ParseAssimpInfo(run.Out, &info)) << run.Out;

    // assimp makes one mesh per group, with the group's triangles as faces.
    long groupTriangles = 0;
    for (uint32_t g = 0; g < model.GroupCount; ++g) groupTriangles += model.Groups[g].TriangleCount;
    EXPECT_EQ(info.Meshes, model.GroupCount);
    ASSERT_EQ(info.MeshList.size(), model.GroupCount);
    for (uint32_t g = 0; g < model.GroupCount; ++g) {
      EXPECT_EQ(info.MeshList[g].Faces, model.Groups[g].TriangleCount) << "group " << g;
    }
    EXPECT_EQ(info.Faces, groupTriangles);
    // Every triangle of these models lies in exactly one group.
    EXPECT_EQ(info.Faces, model.TriangleCount);
    // A raw import gives each face its own three corners, so assimp's vertex
    // count is the derived 3 × triangles, not the model's shared vertices.
    EXPECT_EQ(info.Vertices, 3L * model.TriangleCount);
    // Without materials assimp adds one of its own ("DefaultMaterial").
    EXPECT_EQ(info.Materials, std::max<long>(1, model.MaterialCount));
    if (model.MaterialCount > 0) {
      ASSERT_EQ(info.MaterialNames.size(), model.MaterialCount);
      for (uint32_t i = 0; i < model.MaterialCount; ++i) {
        EXPECT_EQ(info.MaterialNames[i], FieldText(model.Materials[i].Name, 32));
      }
    }
    std::set<std::string> textures;
    for (uint32_t i = 0; i < model.MaterialCount; ++i) {
      const std::string name = FieldText(model.Materials[i].TextureFile, 128);
      if (!name.empty()) textures.insert(name);
    }
    EXPECT_EQ(info.TextureRefs, textures);
    // assimp's bones are, per mesh, the joints that move one of its vertices.
    long meshBones = 0;
    for (uint32_t g = 0; g < model.GroupCount; ++g) {
      std::set<int> joints;
      for (uint32_t k = 0; k < model.Groups[g].TriangleCount; ++k) {
        for (uint16_t v : model.Triangles[model.Groups[g].TriangleIndices[k]].VertexIndices) {
          const int bone = model.Vertices[v].BoneId;
          if (bone >= 0 && bone < model.JointCount) joints.insert(bone);
        }
      }
      meshBones += static_cast<long>(joints.size());
    }
    EXPECT_EQ(info.Bones, meshBones);

    // The bounds of the vertices the groups use, against assimp's printed
    // six decimals.
    ASSERT_TRUE(info.HasBounds);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (uint32_t g = 0; g < model.GroupCount; ++g) {
      for (uint32_t k = 0; k < model.Groups[g].TriangleCount; ++k) {
        for (uint16_t v : model.Triangles[model.Groups[g].TriangleIndices[k]].VertexIndices) {
          const Vec3& p = model.Vertices[v].Position;
          const double c[3] = {p.x, p.y, p.z};
          for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
          }
        }
      }
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(info.Min[a], lo[a], 1e-6 + 1e-6 * std::fabs(lo[a])) << "axis " << a;
      EXPECT_NEAR(info.Max[a], hi[a], 1e-6 + 1e-6 * std::fabs(hi[a])) << "axis " << a;
    }
    std::printf("%s: %u vertices, %u triangles, %u groups, %u materials, %u joints; assimp: "
                "%ld meshes, %ld faces, %ld vertices, %ld materials, %ld bones\n",
                path.c_str(), model.VertexCount, model.TriangleCount, model.GroupCount,
                model.MaterialCount, model.JointCount, info.Meshes, info.Faces, info.Vertices,
                info.Materials, info.Bones);
  }
}

// The counts "bfly info" prints for a data file "bfly pack" made of the
// model, against assimp's: the same comparisons as above, as a species
// author would see them.
#ifdef GOSSAMIRE_BFLY_TOOL
struct ToolCounts {
  long Vertices = -1, Triangles = -1, Groups = -1, Materials = -1, Joints = -1;
  long MeshTriangles = -1;
};

bool ParseBflyInfo(const std::string& text, ToolCounts* counts) {
  const std::regex model(
      R"(^  vertices (\d+), triangles (\d+), groups (\d+), materials (\d+), joints (\d+)$)");
  const std::regex mesh(R"(^  mesh: \d+ welded vertices, (\d+) triangles in groups$)");
  std::istringstream lines(text);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, model)) {
      counts->Vertices = std::stol(m[1]);
      counts->Triangles = std::stol(m[2]);
      counts->Groups = std::stol(m[3]);
      counts->Materials = std::stol(m[4]);
      counts->Joints = std::stol(m[5]);
    } else if (std::regex_match(line, m, mesh)) {
      counts->MeshTriangles = std::stol(m[1]);
    }
  }
  return counts->Triangles >= 0 && counts->MeshTriangles >= 0;
}
#endif

TEST_F(Ms3dAssimp, BflyInfoOfPackedModelsAgrees) {
#ifndef GOSSAMIRE_BFLY_TOOL
  GTEST_SKIP() << "the bfly tool is not part of this build";
#else
  const std::string tool = GOSSAMIRE_BFLY_TOOL;
  const std::string dir = ::testing::TempDir();
  TgaWriteImage texture;
  texture.Width = 2;
  texture.Height = 2;
  texture.Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::vector<uint8_t> tga;
  std::string error;
  ASSERT_TRUE(EncodeTga(texture, TgaCompression::Uncompressed, &tga, &error));
  const std::string texturePath = dir + "crosscheck_texture.tga";
  ASSERT_TRUE(WriteWholeFile(texturePath, tga));
  for (const std::string& path : Models) {
    SCOPED_TRACE(path);
    const std::string packed = dir + "crosscheck_packed.bfly";
    const ProcessResult pack = RunProcess(tool, {"pack", "-o", packed, "--name", "Crosscheck",
                                                 "--scale", "100", "--model", path, "--texture",
                                                 texturePath});
    ASSERT_EQ(pack.ExitCode, 0);
    const ProcessResult info = RunProcess(tool, {"info", packed});
    ASSERT_EQ(info.ExitCode, 0) << info.Out;
    ToolCounts ours;
    ASSERT_TRUE(ParseBflyInfo(info.Out, &ours)) << info.Out;

    const ProcessResult run = RunProcess("assimp", {"info", path, "-r", "-v"});
    ASSERT_EQ(run.ExitCode, 0);
    AssimpInfo theirs;
    ASSERT_TRUE(ParseAssimpInfo(run.Out, &theirs)) << run.Out;

    EXPECT_EQ(theirs.Meshes, ours.Groups);          // a mesh per group
    EXPECT_EQ(theirs.Faces, ours.MeshTriangles);    // the groups' triangles
    EXPECT_EQ(theirs.Faces, ours.Triangles);        // each in one group
    EXPECT_EQ(theirs.Vertices, 3 * ours.Triangles); // raw import: 3 corners a face
    EXPECT_EQ(theirs.Materials, std::max<long>(1, ours.Materials));  // or its default
    // assimp counts bones per mesh (the joints that move its vertices), which
    // bfly info does not print; these models have neither.
    EXPECT_EQ(ours.Joints, 0);
    EXPECT_EQ(theirs.Bones, 0);
    EXPECT_GE(ours.Vertices, 3);
  }
#endif
}

}  // namespace

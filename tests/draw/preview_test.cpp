// The preview's posing of the wings and its sheet, on tiny species written
// into a temporary folder and loaded with the module's species loader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "draw/texture_upload.h"
#include "scene/species.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/draw/tiny_species.h"
#include "tests/support/temp_folder.h"
#include "tools/bfly/preview.h"
#include "tools/bfly/still_butterfly.h"

namespace {

// Writes under the fixed name Tiny.bfly, which the pose test puts into slot->FileName by hand, so
// the two must stay equal. The string is built from iterators, so zero bytes in the file do not
// cut it short. The returned path holds only while the caller's TempFolder lives.
std::string WriteSpecies(const TempFolder& folder, const std::vector<uint8_t>& bytes) {
  folder.AddFile("Tiny.bfly", std::string(bytes.begin(), bytes.end()));
  return (folder.Path() / "Tiny.bfly").string();
}

TEST(PreviewPose, WingsTurnAboutTheirJointsInOppositeSensesAndTheBodyStays) {
  char error[256];
  HeadlessGl gl;
  // The context comes first because LoadSpecies makes GL textures, and it goes last, after
  // ReleaseSpecies.
  ASSERT_TRUE(HeadlessGlCreate(16, 16, &gl, error, sizeof error)) << error;
  TempFolder folder;
  WriteSpecies(folder, TinyWingedSpecies());
  auto slot = std::make_unique<SpeciesSlot>();
  std::snprintf(slot->FileName, sizeof slot->FileName, "Tiny.bfly");
  // With the file's ModelScale of 130, the 0.7 here leaves the model unscaled, so WingJointX and
  // WingJointY can be used below as they stand.
  ASSERT_TRUE(LoadSpecies(*slot, folder.Folder().c_str(), 0.7f, GlTextureMaker()));
  const Species& species = *slot->Species;
  // The loop below tells the wings apart by joint numbers 1 and 2, so a different numbering has to
  // stop the test here.
  ASSERT_EQ(species.LeftWingJoint, 1);
  ASSERT_EQ(species.RightWingJoint, 2);

  Butterfly b;
  ASSERT_TRUE(MakeStillButterfly(species, b));
  PoseWings(b, species, 0.0f);
  // PoseWings changes b.Vertices in place, so the rest pose is copied out. Each later angle is
  // checked against this copy, which also shows that poses do not add up: 90 after 45 must give
  // 90, not 135.
  const std::vector<MeshVertex> rest(b.Vertices.get(), b.Vertices.get() + b.VertexCount);
  for (float angle : {0.0f, 45.0f, 90.0f, 140.0f}) {
    SCOPED_TRACE(angle);
    PoseWings(b, species, angle);
    const double a = angle * 0.017453292519943295;
    for (uint16_t i = 0; i < b.VertexCount; ++i) {
      const MeshVertex& r = rest[i];
      const MeshVertex& v = b.Vertices[i];
      // The left wing's +y turns toward +x, the right wing's toward -x.
      const double sense = r.Joint == 1 ? 1.0 : r.Joint == 2 ? -1.0 : 0.0;
      // Body vertices get the right wing's value here too, but sense == 0 keeps it out of their
      // expected position.
      const double jx = r.Joint == 1 ? WingJointX : -WingJointX;
      // A wing vertex lies 0 or 2 above its joint. At 90° the left wing's upper edge moves from
      // (0.1, 2.16) to (2.1, 0.16), and the right wing's to (-2.1, 0.16).
      const double dy = r.Position.y - WingJointY;
      const double expected[3] = {
          sense == 0 ? r.Position.x : jx + sense * dy * std::sin(a),
          sense == 0 ? r.Position.y : WingJointY + dy * std::cos(a), r.Position.z};
      EXPECT_NEAR(v.Position.x, expected[0], 1e-5) << i;
      EXPECT_NEAR(v.Position.y, expected[1], 1e-5) << i;
      EXPECT_NEAR(v.Position.z, expected[2], 1e-5) << i;
      // Normals turn with their wing: (±1, 0, 0) at rest.
      if (sense != 0) {
        EXPECT_NEAR(v.Normal.x, r.Normal.x * std::cos(a), 1e-5) << i;
        EXPECT_NEAR(v.Normal.y, -sense * r.Normal.x * std::sin(a), 1e-5) << i;
      }
    }
  }
  ReleaseArrays(b);
  ReleaseSpecies(*slot);
  HeadlessGlDestroy(&gl);
}

// Pixels of a cell that are not the sheet's background.
int DrawnPixels(const PreviewSheet& sheet, int row, int column, int cell) {
  // Two pixels are left out along each side of the cell, so a 64-pixel cell is counted over 60 ×
  // 60. A pixel counts when its three channel differences add up to more than 12.
  int drawn = 0;
  for (int y = row * cell + 2; y < (row + 1) * cell - 2; ++y) {
    for (int x = column * cell + 2; x < (column + 1) * cell - 2; ++x) {
      const uint8_t* p = &sheet.Rgba[(static_cast<size_t>(y) * sheet.Width + x) * 4];
      drawn += (std::abs(p[0] - 204) + std::abs(p[1] - 214) + std::abs(p[2] - 224) > 12) ? 1 : 0;
    }
  }
  return drawn;
}

TEST(PreviewSheet, ShowsTheButterflyInEveryCellFromAboveAndTheWingBeat) {
  TempFolder folder;
  const std::string path = WriteSpecies(folder, TinyWingedSpecies());
  PreviewSheet sheet;
  std::string error;
  const int cell = 64;
  ASSERT_TRUE(RenderPreviewSheet(path, cell, &sheet, &error)) << error;
  EXPECT_EQ(sheet.Width, PreviewColumns * cell);
  EXPECT_EQ(sheet.Height, PreviewRows * cell);
  // DrawnPixels indexes Rgba without a bounds check, so a wrong size must end the test before it
  // is called.
  ASSERT_EQ(sheet.Rgba.size(), static_cast<size_t>(sheet.Width) * sheet.Height * 4);
  for (int column = 0; column < PreviewColumns; ++column) {
    SCOPED_TRACE(column);
    // The bar is low because closed wings stand upright and show little more than their edges from
    // above.
    EXPECT_GT(DrawnPixels(sheet, 0, column, cell), 5);
  }
  // From above, open wings cover more than closed ones.
  EXPECT_GT(DrawnPixels(sheet, 0, 2, cell), 2 * DrawnPixels(sheet, 0, 0, cell));
}

TEST(PreviewSheet, ASpeciesThatDoesNotLoadIsReported) {
  TempFolder folder;
  PreviewSheet sheet;
  std::string error;
  // Nothing is written under this name, and the error has to contain the full path.
  const std::string missing = (folder.Path() / "None.bfly").string();
  EXPECT_FALSE(RenderPreviewSheet(missing, 32, &sheet, &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace

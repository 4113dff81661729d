// Every shipped species loads through the module's own species loader in a
// headless GL context, without a message, and releases cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/texture_upload.h"
#include "scene/species.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/tools/species/shipped_species.h"
#include "tests/support/message_capture.h"

namespace {

// One GL context serves all the files, and each species is released before the next one loads.
TEST(ShippedSpeciesLoad, EveryFileBuildsASpeciesWithBothWingJoints) {
  HeadlessGl gl;
  char error[256] = {};
  ASSERT_TRUE(HeadlessGlCreate(64, 64, &gl, error, sizeof error)) << error;
  const std::vector<std::string> files = SpeciesFiles();
  ASSERT_GE(files.size(), 8u);
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    // Drops messages left by the previous file, so that a failure below is reported under the
    // right name.
    ClearCapturedMessages();
    SpeciesSlot slot;
    std::strncpy(slot.FileName, name.c_str(), sizeof slot.FileName - 1);
    ASSERT_TRUE(LoadSpecies(slot, SPECIES_DIR "/", 0.7f, GlTextureMaker()));
    EXPECT_TRUE(CapturedMessages().empty());
    const Species& s = *slot.Species;
    // Index 0 stands for a missing wing joint, so a found one must be greater.
    EXPECT_GT(s.LeftWingJoint, 0);
    EXPECT_GT(s.RightWingJoint, 0);
    EXPECT_NE(s.LeftWingJoint, s.RightWingJoint);
    EXPECT_GT(s.Extent, 1.0f);
    EXPECT_LT(s.Extent, 5.0f);
    EXPECT_GE(s.TextureCount, 1);
    for (int i = 0; i < s.TextureCount; ++i) EXPECT_NE(s.Textures[i].GlTexture, 0u);
    EXPECT_GT(s.Template->VertexCount, 0);
    EXPECT_GT(s.Template->TriangleCount, 0);
    // The release has to come before the context is destroyed, because the textures live in that
    // context.
    ReleaseSpecies(slot);
    EXPECT_FALSE(slot.Loaded);
  }
  HeadlessGlDestroy(&gl);
}

}  // namespace

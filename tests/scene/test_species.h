// A small species with a body and two wing joints, written as a data file and
// loaded the way the swarm loads one, and a headless GL scene whose frustum is
// that of an 800 × 600 frame.
#ifndef GOSSAMIRE_TESTS_SCENE_TEST_SPECIES_H
#define GOSSAMIRE_TESTS_SCENE_TEST_SPECIES_H

#include <string>

#include <gtest/gtest.h>

#include "draw/texture_upload.h"
#include "draw/camera.h"
#include "base/engine_info.h"
#include "scene/species.h"
#include "support/headless_gl/headless_gl.h"
#include "tests/scene/species_bytes.h"
#include "tests/support/temp_folder.h"

// A GL context and the frustum of an 800 × 600 frame.
class GlScene {
 public:
  GlScene() {
    char error[256];
    ok_ = HeadlessGlCreate(800, 600, &gl_, error, sizeof error);
    if (!ok_) {
      ADD_FAILURE() << error;
      return;
    }
    EngineInfo.Width = 800;
    EngineInfo.Height = 600;
    SetProjection(1.0f);
    PlaceCamera();
    ExtractFrustum();
  }
  ~GlScene() { HeadlessGlDestroy(&gl_); }
  bool Ok() const { return ok_; }

 private:
  HeadlessGl gl_;
  bool ok_ = false;
};

// Writes the bytes as name into the folder and loads them into the slot.
inline bool LoadSpeciesFile(const TempFolder& folder, const std::string& name, const Bytes& bytes,
                            SpeciesSlot& slot, float sizeFactor = 1.0f) {
  folder.AddFile(name, std::string(bytes.begin(), bytes.end()));
  std::snprintf(slot.FileName, sizeof slot.FileName, "%s", name.c_str());
  return LoadSpecies(slot, folder.Folder().c_str(), sizeFactor, GlTextureMaker());
}

// A suite sharing one GL scene and the winged species, loaded once.
class WingedSpeciesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scene_ = new GlScene;
    folder_ = new TempFolder;
    slot_ = new SpeciesSlot;
    ASSERT_TRUE(LoadSpeciesFile(*folder_, "winged.bfly", SpeciesBytes(WingedModel()), *slot_));
  }
  static void TearDownTestSuite() {
    ReleaseSpecies(*slot_);
    delete slot_;
    delete folder_;
    delete scene_;
    slot_ = nullptr;
    folder_ = nullptr;
    scene_ = nullptr;
  }
  static const Species& species() { return *slot_->Species; }

  static inline GlScene* scene_ = nullptr;
  static inline TempFolder* folder_ = nullptr;
  static inline SpeciesSlot* slot_ = nullptr;
};

#endif

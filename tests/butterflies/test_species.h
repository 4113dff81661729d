// A small species with a body and two wing joints, written as a data file and
// loaded the way the swarm loads one, and a headless GL scene whose frustum is
// that of an 800 × 600 frame.
#ifndef GOSSAMIRE_TESTS_BUTTERFLIES_TEST_SPECIES_H
#define GOSSAMIRE_TESTS_BUTTERFLIES_TEST_SPECIES_H

#include <string>

#include <gtest/gtest.h>

#include "bfly/species.h"
#include "hosts/headless_gl.h"
#include "module/camera.h"
#include "module/engine_info.h"
#include "tests/butterflies/species_bytes.h"
#include "tests/settings/temp_folder.h"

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
  return LoadSpecies(slot, folder.Folder().c_str(), sizeFactor);
}

#endif

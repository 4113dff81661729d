#include "module/frame.h"

#include "module/camera.h"
#include <new>

#include "butterflies/swarm.h"
#include "module/fatal.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "settings/settings.h"

int32_t SetupStage = 0;
bool SetupDone = false;
double LastStep = 0.0;
int32_t GrabDelay = 0;
std::unique_ptr<Swarm> TheSwarm;

namespace {

void SetupSettingsAndLight() {
  LoadSettings();
  RandomSeed(PlatformMilliseconds());
  ConfigureLight();
  glCullFace(GL_BACK);
}

}  // namespace

void SetupButterflies() {
  TheSwarm.reset(new (std::nothrow) Swarm);
  if (!TheSwarm || !TheSwarm->Init(Settings)) ShowFatalError("Unable to allocate memory!");
}

bool RunSetupStage() {
  switch (SetupStage) {
    case 0:
      SetupSettingsAndLight();
      SetupStage = 1;
      break;
    case 1:
      SetupStage = 2;
      break;
    case 2:
      SetupStage = 3;
      break;
    case 3:
      SetupButterflies();
      SetupStage = 4;
      break;
    default:
      SetupDone = true;
      break;
  }
  return SetupDone;
}

void RecordTimeStep(double step) { LastStep = step; }

void DrawFrame() {
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_TEXTURE_2D);
  SetProjection(1.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  PlaceCamera();
  PlaceLight();
  ExtractFrustum();
  if (TheSwarm) TheSwarm->Update(Settings.SpeedFactor, static_cast<float>(LastStep));
  glEnable(GL_CULL_FACE);
  if (Settings.WantShadow) {
    // BeginShadowPass(LightPosition, 1.0) opens the shadow pass here.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glPushMatrix();
    // The swarm's Draw in the shadow pass goes here.
    glPopMatrix();
    glDisable(GL_BLEND);
    // EndShadowPass() closes it here.
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glPushMatrix();
  glPopMatrix();
  glDisable(GL_CULL_FACE);
}

void TearDown() {
  if (TheSwarm) {
    TheSwarm->ReleaseCatalogue();
    TheSwarm->ReleaseButterflies();
    TheSwarm.reset();
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_NORMALIZE);
}

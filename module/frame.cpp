#include "module/frame.h"

#include "module/camera.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "render/butterfly_draw.h"
#include "render/shadow.h"
#include "settings/settings.h"

int32_t SetupStage = 0;
bool SetupDone = false;
double LastStep = 0.0;
int32_t GrabDelay = 0;

namespace {

void SetupSettingsAndLight() {
  LoadSettings();
  RandomSeed(PlatformMilliseconds());
  ConfigureLight();
  glCullFace(GL_BACK);
}

}  // namespace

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
  // The swarm moves here: its Update with Settings.SpeedFactor and LastStep.
  glEnable(GL_CULL_FACE);
  if (Settings.WantShadow) {
    BeginShadowPass(LightPosition.x, LightPosition.y, LightPosition.z, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glPushMatrix();
    // The swarm's Draw in the shadow pass goes here.
    glPopMatrix();
    glDisable(GL_BLEND);
    EndShadowPass();
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  BeginButterflyPass();
  glPushMatrix();
  glPopMatrix();
  EndButterflyPass();
  glDisable(GL_CULL_FACE);
}

void TearDown() {
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_NORMALIZE);
}

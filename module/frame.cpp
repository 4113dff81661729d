#include "module/frame.h"

#include <cstring>
#include <new>

#include "backdrop/backdrop.h"
#include "base/fatal.h"
#include "base/random.h"
#include "draw/butterfly_draw.h"
#include "draw/shadow.h"
#include "draw/swarm_draw.h"
#include "draw/texture_upload.h"
#include "draw/camera.h"
#include "base/engine_info.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "scene/swarm.h"
#include "settings/settings.h"

int32_t SetupStage = 0;
bool SetupDone = false;
double LastStep = 0.0;
int32_t GrabDelay = 0;
std::unique_ptr<Swarm> TheSwarm;

namespace {

void SetupSettingsAndLight() {
  LoadSettings();
  if (Settings.BGType == 0) MoveSaverWindow(EngineInfo.Window, false);
  RandomSeed(PlatformMilliseconds());
  ConfigureLight();
  glCullFace(GL_BACK);
}

// Stage 1: the backdrop from its source, each source falling back to the
// next; every step sees BGType as the step before left it.
void SetupBackdrop() {
  if (Settings.BGType == 0 && !GrabScreen()) {
    MoveSaverWindow(EngineInfo.Window, true);
    Settings.BGType = 1;
  }
  char path[260];
  if (Settings.BGType == 1) {
    if (!ReadWallpaperPath(path)) {
      Settings.BGType = 2;
      std::memcpy(path, Settings.BGPath, sizeof path);
    }
    LoadBackdropPicture(path, BackdropTexture);
  }
  if (Settings.BGType == 2 && !LoadBackdropPicture(Settings.BGPath, BackdropTexture)) {
    if (!ReadWallpaperPath(path)) std::memcpy(path, Settings.BGPath, sizeof path);
    LoadBackdropPicture(path, BackdropTexture);
  }
  // When every source failed the backdrop stays without a picture; frames
  // still draw. (Linux's default picture folder ends with the shipped
  // pictures, so a fresh set-up reaches them through the folder source.)
}

// After a screen grab the saver window stays away for the first two frames,
// which draw nothing, and comes back on the third.
bool PassGrabDelay() {
  if (Settings.BGType != 0) return true;
  if (GrabDelay < 4) ++GrabDelay;
  if (GrabDelay == 1 || GrabDelay == 2) return false;
  if (GrabDelay == 3) MoveSaverWindow(EngineInfo.Window, true);
  return true;
}

}  // namespace

SwarmOptions SwarmOptionsFrom(const SettingsRecord& settings) {
  SwarmOptions options;
  options.MixBFly = settings.MixBFly;
  options.MaxBFly = SceneButterflyCount(settings.MaxBFly);
  options.BFlySize = SceneButterflySize(settings.BFlySize);
  options.BFlyPath = settings.BFlyPath;
  options.SelectedBFly = settings.SelectedBFly;
  options.Textures = GlTextureMaker();
  return options;
}

void SetupButterflies() {
  TheSwarm.reset(new (std::nothrow) Swarm);
  if (!TheSwarm || !TheSwarm->Init(SwarmOptionsFrom(Settings))) {
    ShowFatalError("Unable to allocate memory!");
  }
}

bool RunSetupStage() {
  switch (SetupStage) {
    case 0:
      SetupSettingsAndLight();
      SetupStage = 1;
      break;
    case 1:
      SetupBackdrop();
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
  if (!PassGrabDelay()) return;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_TEXTURE_2D);
  DrawBackdrop(EngineInfo.Width, EngineInfo.Height);
  SetProjection(1.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  PlaceCamera();
  PlaceLight();
  // The swarm flies in the view just placed: the planes are read back from GL.
  ExtractFrustum();
  if (TheSwarm) {
    TheSwarm->Update(FrustumPlanes, SceneSpeedFactor(Settings), static_cast<float>(LastStep));
  }
  glEnable(GL_CULL_FACE);
  if (Settings.WantShadow) {
    BeginShadowPass(LightPosition.x, LightPosition.y, LightPosition.z, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glPushMatrix();
    const FrustumPlanesRecord casters =
        ShadowCasterView(FrustumPlanes, LightPosition.x, LightPosition.y, LightPosition.z);
    if (TheSwarm) DrawSwarm(*TheSwarm, true, &casters);
    glPopMatrix();
    glDisable(GL_BLEND);
    EndShadowPass();
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  const AlphaTestState host = BeginButterflyPass();
  glPushMatrix();
  if (TheSwarm) DrawSwarm(*TheSwarm, false, &FrustumPlanes);
  glPopMatrix();
  EndButterflyPass(host);
  glDisable(GL_CULL_FACE);
}

void TearDown() {
  // The name is cleared too, so later frames bind no stale texture.
  const GLuint backdrop = BackdropTexture;
  glDeleteTextures(1, &backdrop);
  BackdropTexture = 0;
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

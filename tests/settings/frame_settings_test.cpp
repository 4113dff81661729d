// Set-up stage 0 loads the settings, and the frame's shadow pass follows
// WantShadow. Runs in a headless EGL context (Mesa's surfaceless platform).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include "module/engine_info.h"
#include "module/frame.h"
#include "platform/gl.h"
#include "settings/settings.h"
#include "tests/settings/store_fixture.h"

namespace {

class HeadlessGl {
 public:
  HeadlessGl() {
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) return;
    display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display_, attributes, &config, 1, &count) || count < 1) return;
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
    ready_ = context_ != EGL_NO_CONTEXT &&
             eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }
  ~HeadlessGl() {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }
  bool Ready() const { return ready_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  bool ready_ = false;
};

class FrameSettingsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(gl.Ready()) << "no headless EGL context";
    EngineInfo.Width = 64;
    EngineInfo.Height = 48;
  }
  HeadlessGl gl;
};

GLint BlendSource() {
  GLint source = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  return source;
}

TEST_F(FrameSettingsTest, StageZeroLoadsTheSettingsAndTheShadowPassFollowsWantShadow) {
  WriteStore(GossamireStore("\"WantShadow\"=dword:00000000\n\"FlySpeed\"=dword:00000032\n"));
  ASSERT_EQ(SetupStage, 0);
  RunSetupStage();
  EXPECT_EQ(SetupStage, 1);
  EXPECT_FALSE(Settings.WantShadow);
  EXPECT_EQ(Settings.SpeedFactor, 0.5f);

  // Without shadows the frame leaves blending alone.
  glBlendFunc(GL_ONE, GL_ZERO);
  DrawFrame();
  EXPECT_EQ(BlendSource(), GL_ONE);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // With shadows it blends by alpha and switches blending off again.
  Settings.WantShadow = true;
  DrawFrame();
  EXPECT_EQ(BlendSource(), GL_SRC_ALPHA);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

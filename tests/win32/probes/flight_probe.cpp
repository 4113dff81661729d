// Same seed, same flight: built for Linux and for Windows from the same
// sources, it prints what must agree between the two.
//   flight_probe DATA_FOLDER
// prints "random" and the first 10,000 values of the generator after a fixed
// seed, then every 60th frame up to 600 of a swarm (fixed seed, 1/60 s a
// frame): "frame N" and one line per butterfly: index, state, position x y z.
// Loading a species asks GL for its largest texture, so a context is made
// (Windows: a hidden window's, which under Wine needs an X display; Linux:
// headless EGL); nothing is drawn, and the view is set from the camera's
// matrices.
#ifdef _WIN32
#include <windows.h>
#else
#include "support/headless_gl/headless_gl.h"
#endif

#include <cmath>
#include <cstdio>

#include "base/random.h"
#include "draw/texture_upload.h"
#include "draw/camera.h"
#include "base/engine_info.h"
#include "scene/swarm.h"

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

// The frame's projection (45 degrees, near 0.5, far 150) and the camera at
// (0, 0, 60) looking at the origin, column-major as GL keeps them.
void SetView() {
  const double aspect = static_cast<double>(static_cast<float>(Width) / static_cast<float>(Height));
  const double nearClip = 0.5;
  const double farClip = 150.0;
  const double f = 1.0 / std::tan(45.0 * 0.017453292519943295 / 2);
  float projection[16] = {};
  projection[0] = static_cast<float>(f / aspect);
  projection[5] = static_cast<float>(f);
  projection[10] = static_cast<float>((farClip + nearClip) / (nearClip - farClip));
  projection[11] = -1.0f;
  projection[14] = static_cast<float>(2 * farClip * nearClip / (nearClip - farClip));
  float modelview[16] = {};
  modelview[0] = modelview[5] = modelview[10] = modelview[15] = 1.0f;
  modelview[14] = -CameraEye.z;
  ExtractFrustumFrom(projection, modelview, &FrustumPlanes);
}

#ifdef _WIN32
bool MakeGlContext() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "FlightProbe";
  if (!RegisterClassA(&windowClass)) return false;
  HWND window = CreateWindowA("FlightProbe", "flight probe", WS_POPUP, 0, 0, Width, Height,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return false;
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  format.cDepthBits = 16;
  const int chosen = ChoosePixelFormat(dc, &format);
  if (!chosen || !SetPixelFormat(dc, chosen, &format)) return false;
  HGLRC context = wglCreateContext(dc);
  return context && wglMakeCurrent(dc, context);
}
#else
bool MakeGlContext() {
  static HeadlessGl gl;
  char error[256];
  if (HeadlessGlCreate(Width, Height, &gl, error, sizeof error)) return true;
  std::fprintf(stderr, "%s\n", error);
  return false;
}
#endif

void PrintSwarm(const Swarm& swarm, int frame) {
  std::printf("frame %d\n", frame);
  for (int32_t i = 0; i < swarm.ButterflyCount; ++i) {
    const Butterfly& b = swarm.Butterflies[i];
    std::printf("%d %d %.6f %.6f %.6f\n", static_cast<int>(i), static_cast<int>(b.State),
                b.Position.x, b.Position.y, b.Position.z);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: flight_probe DATA_FOLDER (ending with the separator)\n");
    return 2;
  }
  RandomSeed(20261215);
  std::printf("random\n");
  for (int i = 0; i < 10000; ++i) std::printf("%d\n", RandomNext());

  if (!MakeGlContext()) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }
  EngineInfo.Width = Width;
  EngineInfo.Height = Height;
  SetView();
  RandomSeed(4242);
  SwarmOptions options;
  options.MixBFly = 0;
  options.MaxBFly = 20;
  options.BFlySize = 70;
  options.BFlyPath = argv[1];
  options.Textures = GlTextureMaker();
  Swarm swarm;
  if (!swarm.Init(options)) {
    std::fprintf(stderr, "no swarm from %s\n", argv[1]);
    return 1;
  }
  for (int32_t i = 0; i < swarm.ButterflyCount; ++i) {
    if (!swarm.Butterflies[i].Made) {
      std::fprintf(stderr, "butterfly %d was not made\n", static_cast<int>(i));
      return 1;
    }
  }
  for (int frame = 1; frame <= 600; ++frame) {
    swarm.Update(FrustumPlanes, 0.75f, 1.0f / 60);
    if (frame % 60 == 0) PrintSwarm(swarm, frame);
  }
  return 0;
}

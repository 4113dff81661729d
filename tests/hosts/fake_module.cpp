// A stand-in module for the host tests. It prints one "fake: ..." line per
// call so a test can check the calling order, paints the top half of the
// frame red (to check the PNG's orientation), acts on the host's X11 window
// at the second UpdateStuff when FAKE_X_ACTION says so ("resize", "key-q",
// "key-escape", "close") and, when FAKE_QUIT_AT names a
// call ("setup:N", "update:N", "draw:N"), posts a quit request through the
// host's hook with the code in FAKE_QUIT_CODE. FAKE_SETUP_PAUSE_MS makes
// every SetupStuff call take that long. FAKE_CHECKER paints the bottom half
// a checker of single black and white pixels, which any stretching of the
// frame on the way to the screen blurs or breaks. FAKE_IGNORE_SIGTERM makes
// the first SetupStuff ignore SIGTERM from then on, as a saver that hangs
// would, and name its process ("fake: ignoring SIGTERM in N"). Built a
// second time with FAKE_PARTIAL, when it lacks DrawStuff and
// HandleInteractiveStuff.
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module/gossamire.h"

namespace {

int Width = 0;
GossamireHandle HostWindow = 0;
int Height = 0;
int SetupCalls = 0;
int UpdateCalls = 0;
void QuitIfAsked(const char* call, int count) {
  const char* at = getenv("FAKE_QUIT_AT");
  char wanted[64];
  snprintf(wanted, sizeof wanted, "%s:%d", call, count);
  if (!at || strcmp(at, wanted) != 0) return;
  const char* code = getenv("FAKE_QUIT_CODE");
  auto hook = reinterpret_cast<void (*)(int32_t)>(dlsym(RTLD_DEFAULT, GOSSAMIRE_HOST_QUIT_SYMBOL));
  printf("fake: quit %s\n", hook ? "posted" : "unavailable");
  if (hook) hook(code ? atoi(code) : 0);
}

void SendKey(Display* x, KeySym key) {
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.display = x;
  event.xkey.window = HostWindow;
  event.xkey.root = DefaultRootWindow(x);
  event.xkey.keycode = XKeysymToKeycode(x, key);
  event.xkey.same_screen = True;
  XSendEvent(x, HostWindow, True, KeyPressMask, &event);
}

void SendClose(Display* x) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = HostWindow;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, HostWindow, False, NoEventMask, &event);
}

// Plays the user (or the window manager) on the host's window through a
// connection of its own.
void ActOnWindow() {
  const char* action = getenv("FAKE_X_ACTION");
  if (!action || !HostWindow) return;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return;
  std::string what = action;
  if (what == "resize") XResizeWindow(x, HostWindow, 200, 100);
  if (what == "key-q") SendKey(x, XK_q);
  if (what == "key-escape") SendKey(x, XK_Escape);
  if (what == "close") SendClose(x);
  XSync(x, False);
  XCloseDisplay(x);
}

#ifndef FAKE_PARTIAL
int DrawCalls = 0;

// Whether the host cleared colour and depth: the previous frame left red and
// a depth of 0.5 in the top half.
bool TopRowCleared() {
  unsigned char rgba[4] = {1, 1, 1, 1};
  float depth = 0.0f;
  glReadPixels(Width / 2, Height - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glReadPixels(Width / 2, Height - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0 && depth == 1.0f;
}

void PaintTopHalfRed() {
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, Height / 2, Width, Height - Height / 2);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(0.5);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  glDisable(GL_SCISSOR_TEST);
}

// Pixel (x, y) from the bottom left is white when x + y is even.
void PaintBottomHalfChecker() {
  const int rows = Height / 2;
  if (Width < 1 || rows < 1) return;
  std::vector<unsigned char> pixels(static_cast<size_t>(Width) * rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < Width; ++x) {
      pixels[static_cast<size_t>(y) * Width + x] = (x + y) % 2 ? 0 : 255;
    }
  }
  glViewport(0, 0, Width, Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glRasterPos2f(-1.0f, -1.0f);
  glDrawPixels(Width, rows, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels.data());
}
#endif

}  // namespace

extern "C" {

GOSSAMIRE_API void SetEngineInfo(uint8_t, int32_t, int32_t, int32_t width, int32_t height,
                                 int32_t, uint32_t flags, GossamireHandle window, int32_t) {
  Width = width;
  Height = height;
  HostWindow = window;
  printf("fake: SetEngineInfo %dx%d flags %u window %s\n", width, height, flags,
         window ? "set" : "none");
  fflush(stdout);  // the size drawn at, seen at once by a test that waits for it
}

GOSSAMIRE_API void SetModuleFont(const uint32_t*) {}

GOSSAMIRE_API uint8_t SetupStuff(void) {
  ++SetupCalls;
  if (SetupCalls == 1 && getenv("FAKE_IGNORE_SIGTERM")) {
    signal(SIGTERM, SIG_IGN);
    printf("fake: ignoring SIGTERM in %d\n", static_cast<int>(getpid()));
  }
  // A slow set-up stage, so that a test can act while set-up goes on.
  const char* pause = getenv("FAKE_SETUP_PAUSE_MS");
  if (pause) usleep(static_cast<useconds_t>(atoi(pause)) * 1000);
  const char* needed = getenv("FAKE_SETUP_CALLS");
  bool done = SetupCalls >= (needed ? atoi(needed) : 1);
  printf("fake: SetupStuff %s\n", done ? "done" : "more");
  fflush(stdout);  // seen at once by a test that acts during set-up
  QuitIfAsked("setup", SetupCalls);
  return done;
}

GOSSAMIRE_API uint8_t UpdateStuff(double step) {
  ++UpdateCalls;
  printf("fake: UpdateStuff %.4f\n", step);
  if (UpdateCalls == 2) ActOnWindow();
  QuitIfAsked("update", UpdateCalls);
  return 1;
}

#ifndef FAKE_PARTIAL
GOSSAMIRE_API void DrawStuff(void) {
  ++DrawCalls;
  printf("fake: DrawStuff cleared %s\n", TopRowCleared() ? "yes" : "no");
  PaintTopHalfRed();
  if (getenv("FAKE_CHECKER")) PaintBottomHalfChecker();
  QuitIfAsked("draw", DrawCalls);
}
#endif

GOSSAMIRE_API void EndStuff(void) {
  printf("fake: EndStuff context %s\n", glGetString(GL_VERSION) ? "current" : "gone");
}

GOSSAMIRE_API int32_t DisplayDialog(GossamireHandle parent, GossamireHandle instance,
                                    uint32_t flags) {
  printf("fake: DisplayDialog %lu %lu %u\n", static_cast<unsigned long>(parent),
         static_cast<unsigned long>(instance), flags);
  return 1;
}

GOSSAMIRE_API uint32_t GetModuleName(char* buffer) {
  strcpy(buffer, "Fake Module");
  return 12;
}

GOSSAMIRE_API uint32_t GetRegistryPath(char* buffer) {
  strcpy(buffer, "Fake");
  return 5;
}

GOSSAMIRE_API double GetModuleVersion(void) { return 2.5; }
GOSSAMIRE_API int32_t GetModuleType(void) { return 7; }
GOSSAMIRE_API int32_t GetModuleFlags(void) { return 3; }

#ifndef FAKE_PARTIAL
GOSSAMIRE_API uint8_t HandleInteractiveStuff(void) { return 0; }
#endif

}  // extern "C"

/*
 * Runs a module in an X11 window, at a given size or over the whole screen, and returns the run's
 * exit code. Open builds the connection, the window and a current GLX context; Close undoes as
 * much of that as exists, so a failed Open uses it too. Each turn of the loop drains the X events
 * and passes on a new size, then takes either a setup turn or, once setup is done, a frame that is
 * drawn, swapped and held to the cap. The run is finished before Close takes the context away.
 */
#include "hosts/window/window_host.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>

#include "hosts/common/clocks.h"
#include "hosts/common/driver_hooks.h"
#include "hosts/common/frame_cap.h"
#include "hosts/common/frame_driver.h"
#include "hosts/common/quit_request.h"
#include "hosts/common/host_hooks.h"

namespace {

// Null or zero means not made yet, which is how Close knows what to release. Width and Height hold
// the last known size, against which PumpEvents tells a real resize.
struct SaverWindow {
  Display* Connection = nullptr;
  Window Handle = 0;
  Colormap Colours = 0;
  GLXContext Context = nullptr;
  Atom DeleteWindow = 0;
  int Width = 0;
  int Height = 0;
};

// The context is made not current before it is destroyed, and the connection goes last because the
// other calls need it. The reset at the end makes a second call return at once.
void Close(SaverWindow* w) {
  if (!w->Connection) return;
  if (w->Context) {
    glXMakeCurrent(w->Connection, None, nullptr);
    glXDestroyContext(w->Connection, w->Context);
  }
  if (w->Handle) XDestroyWindow(w->Connection, w->Handle);
  if (w->Colours) XFreeColormap(w->Connection, w->Colours);
  XCloseDisplay(w->Connection);
  *w = SaverWindow{};
}

// Asks the window manager for full screen; without one the window already
// covers the screen.
void RequestFullscreen(const SaverWindow& w) {
  // Set as a property while the window is still unmapped, since a window manager reads it at
  // mapping; afterwards a change takes a client message to the root window.
  Atom state = XInternAtom(w.Connection, "_NET_WM_STATE", False);
  Atom fullscreen = XInternAtom(w.Connection, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(w.Connection, w.Handle, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&fullscreen), 1);
}

bool Open(const HostOptions& options, SaverWindow* w, const char** reason) {
  w->Connection = XOpenDisplay(nullptr);
  if (!w->Connection) {
    *reason = "cannot open the X display (is DISPLAY right?)";
    return false;
  }
  int screen = DefaultScreen(w->Connection);
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
  XVisualInfo* visual = glXChooseVisual(w->Connection, screen, attributes);
  if (!visual) {
    *reason = "no double-buffered GLX visual with a depth buffer";
    Close(w);
    return false;
  }
  w->Width = options.Width;
  w->Height = options.Height;
  if (options.Fullscreen) {
    w->Width = DisplayWidth(w->Connection, screen);
    w->Height = DisplayHeight(w->Connection, screen);
  }
  Window root = RootWindow(w->Connection, screen);
  // The chosen visual may differ from the root's, so the window needs a colormap of its own and an
  // explicit border pixel: inheriting either across differing visuals or depths makes
  // XCreateWindow fail with BadMatch.
  w->Colours = XCreateColormap(w->Connection, root, visual->visual, AllocNone);
  XSetWindowAttributes set{};
  set.colormap = w->Colours;
  set.background_pixel = BlackPixel(w->Connection, screen);
  set.border_pixel = 0;
  set.event_mask = KeyPressMask | StructureNotifyMask | ExposureMask;
  w->Handle = XCreateWindow(w->Connection, root, 0, 0, static_cast<unsigned>(w->Width),
                            static_cast<unsigned>(w->Height), 0, visual->depth, InputOutput,
                            visual->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                            &set);
  w->Context = glXCreateContext(w->Connection, visual, nullptr, True);
  // Freed before the check so that both outcomes release it.
  XFree(visual);
  if (!w->Context) {
    *reason = "cannot create a GLX context";
    Close(w);
    return false;
  }
  XStoreName(w->Connection, w->Handle, "Gossamire");
  // With this protocol set, closing the window arrives as a ClientMessage that PumpEvents can
  // answer, and the run still ends in order.
  w->DeleteWindow = XInternAtom(w->Connection, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(w->Connection, w->Handle, &w->DeleteWindow, 1);
  if (options.Fullscreen) RequestFullscreen(*w);
  XMapWindow(w->Connection, w->Handle);
  if (!glXMakeCurrent(w->Connection, w->Handle, w->Context)) {
    *reason = "cannot make the GLX context current";
    Close(w);
    return false;
  }
  return true;
}

// Handles the pending events. Returns false when the user ends the run; sets
// resized when the window's size changed.
bool PumpEvents(SaverWindow* w, bool* resized) {
  while (XPending(w->Connection)) {
    XEvent event;
    XNextEvent(w->Connection, &event);
    if (event.type == KeyPress) {
      // Index 0 is the key without modifiers, so Shift+q ends the run as well.
      KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Escape || key == XK_q) return false;
    } else if (event.type == ClientMessage &&
               static_cast<Atom>(event.xclient.data.l[0]) == w->DeleteWindow) {
      return false;
    } else if (event.type == ConfigureNotify) {
      // ConfigureNotify also comes for moves, which must not count as a resize. After several
      // changes in one pass only the last size remains, and the caller reports it once.
      if (event.xconfigure.width != w->Width || event.xconfigure.height != w->Height) {
        w->Width = event.xconfigure.width;
        w->Height = event.xconfigure.height;
        *resized = true;
      }
    }
  }
  return true;
}

}  // namespace

int RunWindowHost(const ModuleApi& api, const HostOptions& options) {
  SaverWindow w;
  const char* reason = "";
  if (!Open(options, &w, &reason)) {
    fprintf(stderr, "gossamire: no window: %s\n", reason);
    return 1;
  }
  SetOwnedWindow(w.Handle);
  FrameDriver driver;
  driver.Api = &api;
  driver.Hooks = LinuxDriverHooks();
  SendEngineInfo(driver, w.Width, w.Height, w.Handle);
  bool running = true;
  double previous = 0.0;
  // A window on the desktop is a screensaver's view, not a benchmark: it is
  // capped as a display mode is by default (a display mode's --delay 0 runs
  // uncapped).
  FrameCap cap;
  cap.Period = static_cast<double>(DefaultFrameDelayMicroseconds) / 1e6;
  while (running) {
    bool resized = false;
    if (!PumpEvents(&w, &resized)) break;
    if (resized) SendEngineInfo(driver, w.Width, w.Height, w.Handle);
    if (!driver.SetupDone) {
      running = RunSetupTurn(&driver);
      // Restarted after each setup turn, so that the first frame's step does not contain the time
      // setup took.
      previous = WallClockSeconds();
      RestartFrameCap(&cap, previous);
      continue;
    }
    double now = WallClockSeconds();
    double step = options.FixedStep ? options.Step : now - previous;
    previous = now;
    running = RunFrame(&driver, step);
    // A frame that ends the run is not swapped onto the screen.
    if (!running) break;
    glXSwapBuffers(w.Connection, w.Handle);
    WaitForNextFrame(&cap, now);
    // Zero Frames means no limit.
    if (options.Frames && driver.Stats.Frames >= options.Frames) {
      break;
    }
  }
  int code = RunExitCode(driver.SetupDone, FinishRun(&driver));
  Close(&w);
  return code;
}

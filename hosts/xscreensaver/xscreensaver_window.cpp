/*
 * Connects to the X server, finds or creates the window to draw on, and keeps a GLX context
 * current on it. OpenHackSurface must succeed first; then PumpHackEvents reports size changes and
 * the end of the run, PresentHackFrame shows what was drawn, and CloseHackSurface releases what
 * was opened. The error handlers get no pointer to a HackSurface, so they report through variables
 * at file scope, which describe one surface at a time.
 */
#include "hosts/xscreensaver/xscreensaver_window.h"

#include <GL/gl.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

bool XFailed = false;
Window Drawn = 0;        // the window the run draws on
bool DrawnGone = false;  // destroyed under us

int NoteXError(Display*, XErrorEvent*) {
  XFailed = true;
  return 0;
}

// XScreenSaver may destroy its window before the saver has handled SIGTERM;
// the requests that then fail must end the run through EndStuff rather
// than end the process (Xlib's default).
int NoteRunError(Display*, XErrorEvent* error) {
  // Only an error that names the run's window ends the run; other protocol errors are ignored and
  // drawing goes on.
  if ((error->error_code == BadDrawable || error->error_code == BadWindow) &&
      error->resourceid == Drawn) {
    DrawnGone = true;
  }
  return 0;
}

// A window that is not ours keeps its visual; the context must match it.
// A window id that names no window is the caller's mistake, not a crash.
XVisualInfo* VisualOf(Display* display, Window window, int* width, int* height) {
  XWindowAttributes attributes;
  XFailed = false;
  XErrorHandler previous = XSetErrorHandler(NoteXError);
  const Status got = XGetWindowAttributes(display, window, &attributes);
  // X errors arrive asynchronously. Waiting for the server here brings in the errors of the
  // requests sent so far while NoteXError is still installed, not after the previous handler is
  // back.
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!got || XFailed) return nullptr;
  *width = attributes.width;
  *height = attributes.height;
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  // A visual id picks out a single visual, so the first entry is the one wanted. The caller owns
  // the array and releases it with XFree.
  return XGetVisualInfo(display, VisualIDMask, &wanted, &count);
}

bool CreateOwnWindow(const HackOptions& options, HackSurface* s, XVisualInfo** visual) {
  const int screen = DefaultScreen(s->Connection);
  // GLX_RGBA and GLX_DOUBLEBUFFER stand alone, each size is a minimum followed by its value, and
  // None ends the list.
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                      GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
  *visual = glXChooseVisual(s->Connection, screen, attributes);
  if (!*visual) return false;
  const Window root = RootWindow(s->Connection, screen);
  // The chosen visual may differ from the root window's. XCreateWindow would then fail with
  // BadMatch if the colormap or the border were inherited, so both are given explicitly.
  s->Colours = XCreateColormap(s->Connection, root, (*visual)->visual, AllocNone);
  XSetWindowAttributes set{};
  set.colormap = s->Colours;
  set.background_pixel = BlackPixel(s->Connection, screen);
  set.border_pixel = 0;
  s->Width = options.Width;
  s->Height = options.Height;
  s->Handle = XCreateWindow(s->Connection, root, 0, 0, static_cast<unsigned>(s->Width),
                            static_cast<unsigned>(s->Height), 0, (*visual)->depth, InputOutput,
                            (*visual)->visual, CWColormap | CWBackPixel | CWBorderPixel, &set);
  s->Owned = true;
  XStoreName(s->Connection, s->Handle, "Gossamire");
  s->DeleteWindow = XInternAtom(s->Connection, "WM_DELETE_WINDOW", False);
  // With this protocol registered, the window manager asks for a close with a ClientMessage, which
  // PumpHackEvents turns into a normal end of the run.
  XSetWMProtocols(s->Connection, s->Handle, &s->DeleteWindow, 1);
  // Events are selected before the window is mapped, so a resize by the window manager at mapping
  // is seen.
  XSelectInput(s->Connection, s->Handle, KeyPressMask | StructureNotifyMask);
  XMapWindow(s->Connection, s->Handle);
  return true;
}

}  // namespace

bool OpenHackSurface(const HackOptions& options, HackSurface* s, std::string* reason) {
  *s = HackSurface{};
  s->Connection = XOpenDisplay(options.Display.empty() ? nullptr : options.Display.c_str());
  if (!s->Connection) {
    *reason = "cannot open the X display";
    return false;
  }
  // Stays null when either branch below fails. The reason is then already set, the context steps
  // are skipped, and the common failure path closes the display.
  XVisualInfo* visual = nullptr;
  if (options.Target == HackTarget::OwnWindow) {
    if (!CreateOwnWindow(options, s, &visual)) *reason = "no double-buffered GLX visual";
  } else {
    s->Handle = options.Target == HackTarget::Root ? DefaultRootWindow(s->Connection)
                                                    : static_cast<Window>(options.WindowId);
    visual = VisualOf(s->Connection, s->Handle, &s->Width, &s->Height);
    if (!visual) *reason = "no such window";
    // Only the size is followed; the window's other events are its owner's.
    else XSelectInput(s->Connection, s->Handle, StructureNotifyMask);
  }
  if (visual) {
    int useGl = 0, doubleBuffer = 0;
    glXGetConfig(s->Connection, visual, GLX_USE_GL, &useGl);
    glXGetConfig(s->Connection, visual, GLX_DOUBLEBUFFER, &doubleBuffer);
    s->DoubleBuffered = doubleBuffer != 0;
    if (useGl) s->Context = glXCreateContext(s->Connection, visual, nullptr, True);
    XFree(visual);
    if (!s->Context) *reason = "cannot create a GLX context for the window's visual";
  }
  if (!s->Context || !glXMakeCurrent(s->Connection, s->Handle, s->Context)) {
    // Without a context the reason was written above and must not be replaced.
    if (s->Context) *reason = "cannot make the GLX context current";
    CloseHackSurface(s);
    return false;
  }
  // Drawn is set before the handler goes in, so errors are compared with this run's window. The
  // handler stays installed through CloseHackSurface, whose requests can also meet a window that
  // is gone.
  Drawn = s->Handle;
  DrawnGone = false;
  XSetErrorHandler(NoteRunError);
  return true;
}

bool PumpHackEvents(HackSurface* s, bool* resized) {
  // XPending can read an error and so run NoteRunError, even when no event is waiting; the final
  // return therefore tests DrawnGone again.
  while (!DrawnGone && XPending(s->Connection)) {
    XEvent event;
    XNextEvent(s->Connection, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == s->Handle) {
      DrawnGone = true;
    } else if (event.type == KeyPress && s->Owned) {
      // Index 0 gives the unshifted key, so Shift+Q quits as well.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Escape || key == XK_q) return false;
    } else if (event.type == ClientMessage && s->Owned &&
               static_cast<Atom>(event.xclient.data.l[0]) == s->DeleteWindow) {
      return false;
    } else if (event.type == ConfigureNotify && event.xconfigure.window == s->Handle &&
               (event.xconfigure.width != s->Width || event.xconfigure.height != s->Height)) {
      // Moving a window also sends ConfigureNotify, so the size is compared first. resized is only
      // set here, never cleared; the caller must reset it.
      s->Width = event.xconfigure.width;
      s->Height = event.xconfigure.height;
      *resized = true;
    }
  }
  return !DrawnGone;
}

void PresentHackFrame(const HackSurface& s) {
  if (s.DoubleBuffered) {
    glXSwapBuffers(s.Connection, s.Handle);
  } else {
    // A single-buffered visual is drawn on directly, so the commands only need to be pushed out.
    glFlush();
  }
}

void CloseHackSurface(HackSurface* s) {
  if (!s->Connection) return;
  if (s->Context) {
    // A context that is still current is not destroyed until it is released, so it is released
    // first.
    glXMakeCurrent(s->Connection, None, nullptr);
    glXDestroyContext(s->Connection, s->Context);
  }
  if (s->Owned && s->Handle) XDestroyWindow(s->Connection, s->Handle);
  if (s->Colours) XFreeColormap(s->Connection, s->Colours);
  XCloseDisplay(s->Connection);
  *s = HackSurface{};
}

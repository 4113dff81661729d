// What the Wayland surfaces share to draw with EGL and desktop OpenGL: the
// connection's EGL display and its opaque configuration, and per surface an
// EGL window surface with a context of its own, swapped at the pace of the
// compositor's frame callbacks.
#ifndef GOSSAMIRE_HOSTS_WAYLAND_EGL_DRAWABLE_H
#define GOSSAMIRE_HOSTS_WAYLAND_EGL_DRAWABLE_H

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <string>

struct EglDisplay {
  EGLDisplay Handle = EGL_NO_DISPLAY;
  EGLConfig Config = nullptr;
};

struct EglDrawable {
  wl_egl_window* Native = nullptr;
  EGLContext Context = EGL_NO_CONTEXT;
  EGLSurface Drawable = EGL_NO_SURFACE;
  wl_callback* PendingFrame = nullptr;  // asked for at the last swap
  bool FrameDue = true;  // the compositor's frame callback came: time to draw
};

// Initialises EGL on the connection and chooses an opaque 8-bit
// configuration with a depth buffer for desktop OpenGL. On failure writes a
// reason, terminates what it began and returns false.
bool OpenEglDisplay(wl_display* display, EglDisplay* egl, std::string* error);
void CloseEglDisplay(EglDisplay* egl);

// A context and a window surface of width x height buffer pixels on surface,
// made current. On failure writes a reason, closes what it opened and
// returns false.
bool OpenEglDrawable(const EglDisplay& egl, wl_surface* surface, int width, int height,
                     EglDrawable* drawable, std::string* error);
bool MakeEglDrawableCurrent(const EglDisplay& egl, const EglDrawable& drawable);
// Leaves no context current and drops a pending frame callback.
void CloseEglDrawable(const EglDisplay& egl, EglDrawable* drawable);

// Asks the compositor for a frame callback (which sets FrameDue) and swaps:
// the compositor then shows the frame drawn since the last swap. The
// drawable must stay where it is until the callback comes or it is closed.
bool SwapAtFrameCallback(const EglDisplay& egl, EglDrawable* drawable, wl_surface* surface);

#endif

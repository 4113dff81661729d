/* The floor of scripts/bench-peers: what any saver with a full-screen
 * backdrop pays per frame, and nothing else. In a window of its own it
 * clears colour and depth, draws one full-window quad textured with a
 * 512 x 512 picture (the size and filtering of the saver's backdrop texture)
 * and swaps, at most once per --delay microseconds (30000 as the saver's
 * display mode; 0 for no cap). Runs until it is killed (the swap counter
 * ends it).
 *
 *   backdrop_probe [--size WxH] [--delay USECS] */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { Side = 512 };

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

static void SleepUntil(double when) {
  const double left = when - Now();
  if (left <= 0) return;
  struct timespec t = {(time_t)left, (long)((left - (time_t)left) * 1e9)};
  nanosleep(&t, NULL);
}

/* A smooth picture with some detail, so that sampling is not trivially
 * cached. */
static void UploadPicture(void) {
  unsigned char* rgba = malloc((size_t)Side * Side * 4);
  if (!rgba) exit(1);
  for (int y = 0; y < Side; ++y) {
    for (int x = 0; x < Side; ++x) {
      unsigned char* p = rgba + 4 * ((size_t)y * Side + x);
      p[0] = (unsigned char)(x / 2);
      p[1] = (unsigned char)(y / 2);
      p[2] = (unsigned char)((x * y) >> 10);
      p[3] = 255;
    }
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Side, Side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  free(rgba);
}

int main(int argc, char** argv) {
  int width = 1280, height = 720;
  long delay = 30000;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--size") && i + 1 < argc) {
      if (sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
    } else if (!strcmp(argv[i], "--delay") && i + 1 < argc) {
      delay = atol(argv[++i]);
    } else {
      fprintf(stderr, "usage: backdrop_probe [--size WxH] [--delay USECS]\n");
      return 2;
    }
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!visual) return 1;
  const Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes wa;
  memset(&wa, 0, sizeof wa);
  wa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  wa.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth,
                                      InputOutput, visual->visual, CWColormap | CWEventMask, &wa);
  XMapWindow(display, window);
  for (XEvent e;;) {
    XNextEvent(display, &e);
    if (e.type == MapNotify) break;
  }
  GLXContext context = glXCreateContext(display, visual, NULL, True);
  if (!context || !glXMakeCurrent(display, window, context)) return 1;
  UploadPicture();
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_TEXTURE_2D);
  for (double next = Now();; next += delay / 1e6) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f((float)width, 0);
    glTexCoord2f(1, 1);
    glVertex2f((float)width, (float)height);
    glTexCoord2f(0, 1);
    glVertex2f(0, (float)height);
    glEnd();
    glXSwapBuffers(display, window);
    if (delay > 0) {
      const double now = Now();
      if (next < now - 1.0) next = now; /* a long stall is not made up */
      SleepUntil(next + delay / 1e6);
    }
  }
}

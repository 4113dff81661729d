/* Preloaded into a GL program by scripts/bench-peers: counts buffer swaps
 * (glXSwapBuffers, or eglSwapBuffers, which XScreenSaver's GL hacks use) and, after SWAP_COUNTER_WARMUP swaps, measures the next
 * SWAP_COUNTER_FRAMES: wall-clock seconds and the whole process's CPU time
 * (user and system, every thread, the GL driver's included). Writes one line
 * to SWAP_COUNTER_OUT and ends the process, so every program is measured the
 * same way whatever its own options. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static long swaps;
static long warmup = -1, frames;
static double wall0, user0, sys0;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

static double Seconds(struct timeval t) { return t.tv_sec + t.tv_usec * 1e-6; }

static void Settings(void) {
  const char* w = getenv("SWAP_COUNTER_WARMUP");
  const char* f = getenv("SWAP_COUNTER_FRAMES");
  warmup = w ? atol(w) : 100;
  frames = f ? atol(f) : 300;
  if (frames < 1) frames = 1;
}

static void Report(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  const double wall = Now() - wall0;
  const double user = Seconds(u.ru_utime) - user0, sys = Seconds(u.ru_stime) - sys0;
  const char* path = getenv("SWAP_COUNTER_OUT");
  FILE* out = path ? fopen(path, "w") : stderr;
  if (!out) out = stderr;
  fprintf(out, "frames %ld seconds %.3f fps %.2f cpu-ms-per-frame %.3f user-ms %.1f sys-ms %.1f "
          "peak-rss-kb %ld\n",
          frames, wall, frames / wall, 1000.0 * (user + sys) / frames, 1000.0 * user,
          1000.0 * sys, u.ru_maxrss);
  if (out != stderr) fclose(out);
}

static void Count(void) {
  if (warmup < 0) Settings();
  ++swaps;
  if (swaps == warmup) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    wall0 = Now();
    user0 = Seconds(u.ru_utime);
    sys0 = Seconds(u.ru_stime);
  } else if (swaps == warmup + frames) {
    Report();
    _exit(0);
  }
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static void (*real)(Display*, GLXDrawable);
  if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  Count();
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
  static EGLBoolean (*real)(EGLDisplay, EGLSurface);
  if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
  const EGLBoolean ok = real(display, surface);
  Count();
  return ok;
}

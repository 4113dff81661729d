/* Preloaded into a GL program by scripts/bench-peers: watches its buffer
 * swaps (glXSwapBuffers, or eglSwapBuffers, which XScreenSaver's GL hacks
 * use). Writes one line to SWAP_COUNTER_OUT and ends the process, so every
 * program is measured the same way whatever its own options.
 *
 * Steady state (the default): from the first swap at least
 * SWAP_COUNTER_WARMUP seconds after the program started (10) to the first
 * swap SWAP_COUNTER_SECONDS later (20): frames, wall-clock seconds and the
 * whole process's CPU time (user and system, every thread, the GL driver's
 * included), and the peak resident size.
 *
 * SWAP_COUNTER_FIRST=1: the seconds from the program's start (as the kernel
 * recorded it, so loading its libraries counts) to its first swap. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static int configured, firstOnly;
static double warmup = 10.0, seconds = 20.0, started;
static long swaps, measuring = -1;
static double wall0, user0, sys0;

static double Clock(clockid_t id) {
  struct timespec t;
  clock_gettime(id, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

static double Seconds(struct timeval t) { return t.tv_sec + t.tv_usec * 1e-6; }

/* The process's start in CLOCK_BOOTTIME seconds: field 22 of /proc/self/stat,
 * in clock ticks since boot. Falls back to now (the first swap) if unread. */
static double ProcessStart(void) {
  char text[1024];
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f) return Clock(CLOCK_BOOTTIME);
  const size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = 0;
  const char* p = strrchr(text, ')'); /* the command name may hold spaces */
  unsigned long long ticks = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d "
                          "%*d %*d %llu", &ticks) != 1)
    return Clock(CLOCK_BOOTTIME);
  return (double)ticks / (double)sysconf(_SC_CLK_TCK);
}

static void Configure(void) {
  const char* w = getenv("SWAP_COUNTER_WARMUP");
  const char* s = getenv("SWAP_COUNTER_SECONDS");
  const char* f = getenv("SWAP_COUNTER_FIRST");
  if (w) warmup = atof(w);
  if (s) seconds = atof(s);
  if (seconds <= 0) seconds = 1;
  firstOnly = f && *f == '1';
  started = ProcessStart();
  configured = 1;
}

static void Write(const char* line) {
  const char* path = getenv("SWAP_COUNTER_OUT");
  FILE* out = path ? fopen(path, "w") : NULL;
  fputs(line, out ? out : stderr);
  if (out) fclose(out);
}

static void Report(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  const double wall = Clock(CLOCK_MONOTONIC) - wall0;
  const double user = Seconds(u.ru_utime) - user0, sys = Seconds(u.ru_stime) - sys0;
  char line[256];
  snprintf(line, sizeof line,
           "frames %ld seconds %.3f fps %.2f cpu-ms-per-frame %.3f cpu-share %.3f user-ms %.1f "
           "sys-ms %.1f peak-rss-kb %ld\n",
           swaps - measuring, wall, (swaps - measuring) / wall,
           1000.0 * (user + sys) / (swaps - measuring), (user + sys) / wall, 1000.0 * user,
           1000.0 * sys, u.ru_maxrss);
  Write(line);
}

static void Count(void) {
  if (!configured) Configure();
  ++swaps;
  if (firstOnly) {
    char line[64];
    snprintf(line, sizeof line, "first-swap-s %.3f\n", Clock(CLOCK_BOOTTIME) - started);
    Write(line);
    _exit(0);
  }
  if (measuring < 0) {
    if (Clock(CLOCK_BOOTTIME) - started < warmup) return;
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    measuring = swaps;
    wall0 = Clock(CLOCK_MONOTONIC);
    user0 = Seconds(u.ru_utime);
    sys0 = Seconds(u.ru_stime);
  } else if (Clock(CLOCK_MONOTONIC) - wall0 >= seconds) {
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

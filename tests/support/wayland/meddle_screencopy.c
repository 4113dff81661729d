/* Loaded with LD_PRELOAD into a Wayland client, plays a compositor that
 * misbehaves in screen copy, as MEDDLE_SCREENCOPY says:
 *   second-buffer  just before a frame's ready, another buffer event with
 *                  the largest measures a frame may have (16384 rows of
 *                  65536 bytes), then ready
 *   hold-ready     a frame's ready never reaches the client
 * Each act is noted on standard error ("meddle: ..."). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client-core.h>

#define VISIBLE __attribute__((visibility("default")))

typedef struct {
  void (*buffer)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*flags)(void *, struct wl_proxy *, uint32_t);
  void (*ready)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
  void (*failed)(void *, struct wl_proxy *);
} FrameListener;

/* The client's own frame listener and the format of its last offer (one
 * copy at a time is enough for the saver). */
static const FrameListener *Orig;
static uint32_t Format;

static const char *Mode(void) {
  const char *mode = getenv("MEDDLE_SCREENCOPY");
  return mode ? mode : "";
}

static void Buffer(void *d, struct wl_proxy *p, uint32_t format, uint32_t w, uint32_t h,
                   uint32_t stride) {
  Format = format;
  Orig->buffer(d, p, format, w, h, stride);
}

static void Flags(void *d, struct wl_proxy *p, uint32_t flags) { Orig->flags(d, p, flags); }

static void Ready(void *d, struct wl_proxy *p, uint32_t hi, uint32_t lo, uint32_t ns) {
  if (strcmp(Mode(), "hold-ready") == 0) {
    fprintf(stderr, "meddle: ready held back\n");
    return;
  }
  if (strcmp(Mode(), "second-buffer") == 0) {
    fprintf(stderr, "meddle: second buffer event\n");
    Orig->buffer(d, p, Format, 16384, 16384, 65536);
  }
  Orig->ready(d, p, hi, lo, ns);
}

static void Failed(void *d, struct wl_proxy *p) { Orig->failed(d, p); }

static const FrameListener Meddler = {Buffer, Flags, Ready, Failed};

VISIBLE int wl_proxy_add_listener(struct wl_proxy *p, void (**impl)(void), void *d) {
  int (*real)(struct wl_proxy *, void (**)(void), void *) =
      (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(p), "zwlr_screencopy_frame_v1") != 0) return real(p, impl, d);
  Orig = (const FrameListener *)impl;
  return real(p, (void (**)(void))&Meddler, d);
}

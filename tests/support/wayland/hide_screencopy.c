/* Loaded with LD_PRELOAD into a Wayland client, hides wlroots' screen copy
 * from it: the registry's announcement of zwlr_screencopy_manager_v1 never
 * reaches the client's listener. The compositor goes on offering it to every
 * other client (the desktop portal's grim). This is how a compositor treats
 * a client it denies screen copy, a sandboxed one say. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>
#include <wayland-client-core.h>

#define VISIBLE __attribute__((visibility("default")))

typedef struct {
  void (*global)(void *, struct wl_proxy *, uint32_t, const char *, uint32_t);
  void (*remove)(void *, struct wl_proxy *, uint32_t);
} Listener;

/* The client's own registry listeners, by registry. */
static struct {
  struct wl_proxy *proxy;
  const Listener *orig;
} seen[64];

static const Listener *Orig(struct wl_proxy *p) {
  int i = 0;
  while (i < 63 && seen[i].proxy != p) ++i;
  return seen[i].orig;
}

static void Global(void *d, struct wl_proxy *p, uint32_t n, const char *i, uint32_t v) {
  if (strcmp(i, "zwlr_screencopy_manager_v1") != 0) Orig(p)->global(d, p, n, i, v);
}

static void Remove(void *d, struct wl_proxy *p, uint32_t n) {
  if (Orig(p)->remove) Orig(p)->remove(d, p, n);
}

static const Listener Filter = {Global, Remove};

VISIBLE int wl_proxy_add_listener(struct wl_proxy *p, void (**impl)(void), void *d) {
  int (*real)(struct wl_proxy *, void (**)(void), void *) =
      (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(p), "wl_registry") != 0) return real(p, impl, d);
  /* This proxy's slot, or a free one. */
  int i = 0;
  while (i < 63 && seen[i].proxy && seen[i].proxy != p) ++i;
  seen[i].proxy = p;
  seen[i].orig = (const Listener *)impl;
  return real(p, (void (**)(void))&Filter, d);
}

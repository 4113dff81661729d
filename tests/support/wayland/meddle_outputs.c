/* Loaded with LD_PRELOAD into a Wayland client, plays a compositor whose
 * outputs come and go, where the test's sway cannot (its headless outputs
 * can be neither disabled nor unplugged). The test writes one command into
 * the file MEDDLE_OUTPUTS names; at its next dispatch the client takes it,
 * removes the file and acts:
 *   remove N   the N-th wl_output global announced (from 1) is removed
 *   add N      it is announced again, as a compositor does when it returns
 *   close N    the N-th layer surface made (from 1) is closed
 * Each act is noted on standard error ("meddle: ..."). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client-core.h>

#define VISIBLE __attribute__((visibility("default")))
#define MaxKept 16

typedef struct {
  void (*global)(void *, struct wl_proxy *, uint32_t, const char *, uint32_t);
  void (*global_remove)(void *, struct wl_proxy *, uint32_t);
} RegistryListener;

typedef struct {
  void (*configure)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
  void (*closed)(void *, struct wl_proxy *);
} LayerListener;

static struct wl_proxy *Registry;
static const RegistryListener *RegistryEvents;
static void *RegistryData;
static uint32_t Outputs[MaxKept], OutputVersions[MaxKept];
static int OutputCount;

static struct wl_proxy *Layers[MaxKept];
static const LayerListener *LayerEvents[MaxKept];
static void *LayerData[MaxKept];
static int LayerCount;

static void Global(void *d, struct wl_proxy *p, uint32_t name, const char *interface,
                   uint32_t version) {
  if (strcmp(interface, "wl_output") == 0 && OutputCount < MaxKept) {
    int known = 0;
    for (int i = 0; i < OutputCount; ++i) known |= Outputs[i] == name;
    if (!known) Outputs[OutputCount] = name, OutputVersions[OutputCount++] = version;
  }
  RegistryEvents->global(d, p, name, interface, version);
}

static void GlobalRemove(void *d, struct wl_proxy *p, uint32_t name) {
  RegistryEvents->global_remove(d, p, name);
}

static const RegistryListener Meddler = {Global, GlobalRemove};

VISIBLE int wl_proxy_add_listener(struct wl_proxy *p, void (**impl)(void), void *d) {
  int (*real)(struct wl_proxy *, void (**)(void), void *) =
      (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  const char *kind = wl_proxy_get_class(p);
  if (strcmp(kind, "wl_registry") == 0 && !Registry) {
    Registry = p;
    RegistryEvents = (const RegistryListener *)impl;
    RegistryData = d;
    return real(p, (void (**)(void))&Meddler, d);
  }
  if (strcmp(kind, "zwlr_layer_surface_v1") == 0 && LayerCount < MaxKept) {
    Layers[LayerCount] = p;
    LayerEvents[LayerCount] = (const LayerListener *)impl;
    LayerData[LayerCount++] = d;
  }
  return real(p, impl, d);
}

static void Act(const char *verb, int n) {
  if (strcmp(verb, "close") == 0 && n >= 1 && n <= LayerCount && Layers[n - 1]) {
    fprintf(stderr, "meddle: layer surface %d closed\n", n);
    struct wl_proxy *layer = Layers[n - 1];
    Layers[n - 1] = NULL; /* closed once: the client destroys it now */
    LayerEvents[n - 1]->closed(LayerData[n - 1], layer);
  } else if (strcmp(verb, "remove") == 0 && n >= 1 && n <= OutputCount && Registry) {
    fprintf(stderr, "meddle: output %d removed\n", n);
    RegistryEvents->global_remove(RegistryData, Registry, Outputs[n - 1]);
  } else if (strcmp(verb, "add") == 0 && n >= 1 && n <= OutputCount && Registry) {
    fprintf(stderr, "meddle: output %d added\n", n);
    RegistryEvents->global(RegistryData, Registry, Outputs[n - 1], "wl_output",
                           OutputVersions[n - 1]);
  } else {
    fprintf(stderr, "meddle: cannot %s %d\n", verb, n);
  }
}

VISIBLE int wl_display_dispatch_pending(struct wl_display *display) {
  int (*real)(struct wl_display *) =
      (int (*)(struct wl_display *))dlsym(RTLD_NEXT, "wl_display_dispatch_pending");
  const char *path = getenv("MEDDLE_OUTPUTS");
  FILE *file = path ? fopen(path, "r") : NULL;
  if (file) {
    char verb[16] = "";
    int n = 0;
    const int read = fscanf(file, "%15s %d", verb, &n);
    fclose(file);
    unlink(path);
    if (read == 2) Act(verb, n);
  }
  return real(display);
}

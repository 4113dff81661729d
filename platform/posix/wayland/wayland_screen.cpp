// One Wayland output as the compositor shows it, copied through wlroots'
// screen copy protocol into shared memory (as grim does), once, when the
// screen is opened: the saver's own surface is not mapped yet then. A
// compositor without that protocol is asked through the desktop portal,
// whose picture shows every output: the saver keeps its output's part.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/pixels.h"
#include "platform/platform.h"
#include "platform/posix/picture/bitmap.h"
#include "platform/posix/screen/screen_sources.h"
#include "platform/posix/system/host_hooks.h"
#include "platform/posix/wayland/output_layout.h"
#include "platform/posix/wayland/shm_frame.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

struct WaylandScreen {
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t* Pixels = nullptr;  // packed top-down blue, green, red, x
};

namespace {

constexpr int MaxOutputs = 16;
constexpr int CopyTimeoutMs = 3000;
// How often a wait for the compositor looks for a stop signal.
constexpr int StopCheckMs = 50;

struct Output {
  wl_output* Handle = nullptr;
  zxdg_output_v1* Logical = nullptr;
  char Name[64] = {};
  OutputPlace Place;  // in the layout, from xdg-output
};

struct Session {
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_shm* Shm = nullptr;
  zwlr_screencopy_manager_v1* Copier = nullptr;
  zxdg_output_manager_v1* Layout = nullptr;
  Output Outputs[MaxOutputs];
  int OutputCount = 0;
};

struct Copy {
  ShmFrameOffer Offer;
  uint32_t Flags = 0;
  bool Ready = false;
  bool Failed = false;
};

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void OutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output*, int32_t) {}
void OutputName(void* data, wl_output*, const char* name) {
  auto* output = static_cast<Output*>(data);
  strncpy(output->Name, name, sizeof output->Name - 1);
}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener OutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                           OutputScale,    OutputName, OutputDescription};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* place = &static_cast<Output*>(data)->Place;
  place->X = x;
  place->Y = y;
}
void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* place = &static_cast<Output*>(data)->Place;
  place->Width = width;
  place->Height = height;
}
void LogicalDone(void*, zxdg_output_v1*) {}
void LogicalName(void*, zxdg_output_v1*, const char*) {}
void LogicalDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener LogicalListener = {LogicalPosition, LogicalSize, LogicalDone,
                                                 LogicalName, LogicalDescription};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
  auto* s = static_cast<Session*>(data);
  if (strcmp(interface, wl_shm_interface.name) == 0) {
    s->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
    s->Copier = static_cast<zwlr_screencopy_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
  } else if (strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    s->Layout = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
        registry, name, &zxdg_output_manager_v1_interface, version < 2 ? version : 2));
  } else if (strcmp(interface, wl_output_interface.name) == 0 && s->OutputCount < MaxOutputs) {
    Output* output = &s->Outputs[s->OutputCount++];
    // Version 4 brings the output's name.
    output->Handle = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, version < 4 ? version : 4));
    wl_output_add_listener(output->Handle, &OutputListener, output);
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

void FrameBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width,
                 uint32_t height, uint32_t stride) {
  TakeShmOffer(&static_cast<Copy*>(data)->Offer, format, width, height, stride);
}
void FrameFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
  static_cast<Copy*>(data)->Flags = flags;
}
void FrameReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
  static_cast<Copy*>(data)->Ready = true;
}
void FrameFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->Failed = true; }
const zwlr_screencopy_frame_v1_listener FrameListener = {FrameBuffer, FrameFlags, FrameReady,
                                                         FrameFailed};

// Reads and dispatches events until done says so, the connection breaks,
// the time runs out or the host is stopping: a compositor that never
// answers must not hang set-up, nor hold a stop signal.
template <typename Done>
bool DispatchUntil(wl_display* display, Done done) {
  int left = CopyTimeoutMs;
  while (!done()) {
    if (wl_display_dispatch_pending(display) < 0) return false;
    if (done()) break;
    if (wl_display_flush(display) < 0 || left <= 0 || HostInterrupted()) return false;
    if (wl_display_prepare_read(display) != 0) continue;
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&fd, 1, StopCheckMs);
    left -= StopCheckMs;
    if (ready > 0) {
      if (wl_display_read_events(display) < 0) return false;
    } else {
      wl_display_cancel_read(display);
    }
  }
  return true;
}

void SyncDone(void* data, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  *static_cast<bool*>(data) = true;
}
const wl_callback_listener SyncListener = {SyncDone};

// wl_display_roundtrip with DispatchUntil's limits.
bool Roundtrip(wl_display* display) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &SyncListener, &done);
  if (DispatchUntil(display, [&done] { return done; })) return true;
  if (!done) wl_callback_destroy(callback);
  return false;
}

// Asks where each output lies; the answers come with the next round trip.
void AskLayout(Session* s) {
  if (!s->Layout) return;
  for (int i = 0; i < s->OutputCount; ++i) {
    Output* output = &s->Outputs[i];
    output->Logical = zxdg_output_manager_v1_get_xdg_output(s->Layout, output->Handle);
    zxdg_output_v1_add_listener(output->Logical, &LogicalListener, output);
  }
}

void Close(Session* s) {
  for (int i = 0; i < s->OutputCount; ++i) {
    if (s->Outputs[i].Logical) zxdg_output_v1_destroy(s->Outputs[i].Logical);
    wl_output_destroy(s->Outputs[i].Handle);
  }
  if (s->Layout) zxdg_output_manager_v1_destroy(s->Layout);
  if (s->Copier) zwlr_screencopy_manager_v1_destroy(s->Copier);
  if (s->Shm) wl_shm_destroy(s->Shm);
  if (s->Registry) wl_registry_destroy(s->Registry);
  wl_display_disconnect(s->Display);
}

// The named output's place in the session's list, or -1.
int FindOutput(const Session& s, const char* name) {
  if (s.OutputCount == 0) return -1;
  if (!name || !*name) return 0;
  for (int i = 0; i < s.OutputCount; ++i) {
    if (strcmp(s.Outputs[i].Name, name) == 0) return i;
  }
  return -1;
}

// The part of the portal's picture of the whole desktop that shows the
// output at index, as a picture of its own; when the layout is unknown or
// does not match the picture, the whole picture stays.
void KeepOutputPart(const OutputPlace* places, int count, int index, uint8_t** pixels,
                    int32_t* width, int32_t* height) {
  OutputPlace part;
  if (count < 2 || !OutputPart(places, count, index, *width, *height, &part)) return;
  const size_t rowBytes = static_cast<size_t>(part.Width) * 4;
  auto* kept = static_cast<uint8_t*>(std::malloc(rowBytes * static_cast<size_t>(part.Height)));
  if (!kept) return;
  for (int32_t y = 0; y < part.Height; ++y) {
    const size_t from = (static_cast<size_t>(part.Y + y) * static_cast<size_t>(*width) + part.X) * 4;
    memcpy(kept + rowBytes * static_cast<size_t>(y), *pixels + from, rowBytes);
  }
  std::free(*pixels);
  *pixels = kept;
  *width = part.Width;
  *height = part.Height;
}

// The 32-bit layouts a compositor offers for shared memory: x/a, r, g, b
// from the high byte down (memory blue first), or with red and blue swapped.
bool IsBgrxMemory(uint32_t format) {
  return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888;
}
bool IsRgbxMemory(uint32_t format) {
  return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

// The pool's size in bytes when the offered buffer is one to copy into.
bool UsableBuffer(const ShmFrameOffer& offer, size_t* bytes) {
  if (!offer.Offered || offer.Changed) return false;
  if (!(IsBgrxMemory(offer.Format) || IsRgbxMemory(offer.Format))) return false;
  return ShmFrameBytes(offer.Width, offer.Height, offer.Stride, bytes);
}

// Copies the mapped frame into packed top-down blue, green, red, x rows.
uint8_t* Repack(const uint8_t* mapped, size_t mappedBytes, const Copy& c) {
  const bool flip = (c.Flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
  return RepackShmFrame(mapped, mappedBytes, c.Offer, flip, IsRgbxMemory(c.Offer.Format));
}

// Has the compositor copy the output into shared memory; the pixels, or null.
uint8_t* CopyOutput(Session* s, wl_output* output, Copy* c) {
  zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output(s->Copier, 0, output);
  zwlr_screencopy_frame_v1_add_listener(frame, &FrameListener, c);
  uint8_t* pixels = nullptr;
  size_t size = 0;
  if (DispatchUntil(s->Display, [c] { return c->Offer.Offered || c->Failed; }) &&
      UsableBuffer(c->Offer, &size)) {
    const int fd = memfd_create("gossamire-grab", MFD_CLOEXEC);
    void* mapped = MAP_FAILED;
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0) {
      mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (mapped != MAP_FAILED) {
      wl_shm_pool* pool = wl_shm_create_pool(s->Shm, fd, static_cast<int32_t>(size));
      wl_buffer* buffer = wl_shm_pool_create_buffer(
          pool, 0, static_cast<int32_t>(c->Offer.Width), static_cast<int32_t>(c->Offer.Height),
          static_cast<int32_t>(c->Offer.Stride), c->Offer.Format);
      zwlr_screencopy_frame_v1_copy(frame, buffer);
      // A buffer event now that changes the frame is the compositor's
      // mistake: the copy is given up, never read by the new measures.
      if (DispatchUntil(s->Display, [c] { return c->Ready || c->Failed || c->Offer.Changed; }) &&
          c->Ready && !c->Offer.Changed) {
        pixels = Repack(static_cast<const uint8_t*>(mapped), size, *c);
      }
      wl_buffer_destroy(buffer);
      wl_shm_pool_destroy(pool);
      munmap(mapped, size);
    }
    if (fd >= 0) close(fd);
  }
  zwlr_screencopy_frame_v1_destroy(frame);
  return pixels;
}

}  // namespace

WaylandScreen* WaylandOpenScreen(const char* output, int32_t* width, int32_t* height) {
  Session s;
  s.Display = wl_display_connect(nullptr);
  if (!s.Display) return nullptr;
  s.Registry = wl_display_get_registry(s.Display);
  wl_registry_add_listener(s.Registry, &RegistryListener, &s);
  // The first round trip lists the globals, the second the outputs' names
  // and places.
  bool listed = Roundtrip(s.Display);
  if (listed) AskLayout(&s);
  listed = listed && Roundtrip(s.Display);
  const int chosen = listed ? FindOutput(s, output) : -1;
  uint8_t* pixels = nullptr;
  Copy copy;
  if (chosen >= 0 && s.Shm && s.Copier) pixels = CopyOutput(&s, s.Outputs[chosen].Handle, &copy);
  const bool copies = s.Copier != nullptr;
  OutputPlace places[MaxOutputs];
  for (int i = 0; i < s.OutputCount; ++i) places[i] = s.Outputs[i].Place;
  const int count = s.OutputCount;
  Close(&s);
  int32_t pixelsWidth = static_cast<int32_t>(copy.Offer.Width);
  int32_t pixelsHeight = static_cast<int32_t>(copy.Offer.Height);
  if (!pixels && !copies && !HostInterrupted()) {
    pixels = PortalScreenshot(&pixelsWidth, &pixelsHeight);
    if (pixels) KeepOutputPart(places, count, chosen, &pixels, &pixelsWidth, &pixelsHeight);
  }
  if (!pixels) return nullptr;
  auto* screen = new (std::nothrow) WaylandScreen;
  if (!screen) {
    std::free(pixels);
    return nullptr;
  }
  screen->Width = pixelsWidth;
  screen->Height = pixelsHeight;
  screen->Pixels = pixels;
  *width = screen->Width;
  *height = screen->Height;
  return screen;
}

PlatformBitmap* WaylandStretchScreen(WaylandScreen* screen, int32_t width, int32_t height,
                                     uint8_t** bits) {
  if (!screen) return nullptr;
  PlatformBitmap* bitmap = NewBitmap(width, height);
  if (!bitmap) return nullptr;
  StretchToBottomUp(screen->Pixels, screen->Width, screen->Height,
                    static_cast<size_t>(screen->Width) * 4, bitmap->Bits, width, height);
  *bits = bitmap->Bits;
  return bitmap;
}

void WaylandCloseScreen(WaylandScreen* screen) {
  if (!screen) return;
  std::free(screen->Pixels);
  delete screen;
}

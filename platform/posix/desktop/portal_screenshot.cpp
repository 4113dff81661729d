// The desktop through the desktop portal's Screenshot, for compositors that
// keep screen copy to themselves: a non-interactive request on the session
// bus, whose answer names a picture file.
//
// Anyone on the session bus can send a signal that looks like the answer,
// and the file named may be anything: only the portal's own answer on the
// request's own path counts, and only a regular file of this user is read
// and removed.
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/desktop/bus_step.h"
#include "platform/posix/system/bounded_file.h"
#include "platform/posix/system/host_hooks.h"
#include "platform/posix/picture/picture_decode.h"
#include "platform/posix/screen/screen_sources.h"

namespace {

constexpr gint CallTimeoutMs = 5000;
// The portal may ask the user first; the saver does not wait for long.
constexpr gint64 AnswerTimeoutUs = 8 * G_USEC_PER_SEC;
// Another saver process of this session may be asking the portal: its turn
// lasts at most one call and one answer.
constexpr gint64 LockTimeoutUs = 15 * G_USEC_PER_SEC;
constexpr int MaxSide = 16384;
constexpr const char* PortalName = "org.freedesktop.portal.Desktop";

struct Answer {
  std::string Portal;  // the portal's unique bus name
  std::string Predicted;  // the request's object path that the token foretells
  std::string Handle;  // the request's object path, as the portal returned it
  bool Came = false;
  guint32 Code = 2;  // 0 success, 1 cancelled by the user, 2 other failure
  std::string Uri;
};

void OnResponse(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                const gchar*, GVariant* parameters, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  // The subscriptions name the sender and the path already; this holds
  // also for a handle that differs from the one predicted. The portal may
  // answer before its reply to the call has been read: until then its
  // answer on the foretold path counts.
  const std::string& expected = answer->Handle.empty() ? answer->Predicted : answer->Handle;
  if (answer->Came || !sender || !path || answer->Portal != sender || expected != path) return;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &answer->Code, &results);
  const gchar* uri = nullptr;
  if (g_variant_lookup(results, "uri", "&s", &uri)) answer->Uri = uri;
  g_variant_unref(results);
  answer->Came = true;
}

// A step given up on (the deadline, or the host stopping) has this long to
// call back.
constexpr gint64 GraceUs = G_USEC_PER_SEC / 2;

void OnBusDone(GObject*, GAsyncResult* result, gpointer data) {
  auto* step = static_cast<BusStep*>(data);
  step->Bus = g_bus_get_finish(result, nullptr);
  FinishBusStep(step);
}

gint64 CallDeadline() { return g_get_monotonic_time() + gint64{CallTimeoutMs} * 1000; }

// A method call whose reply is awaited on the thread's own context, so that
// a stop signal ends the wait at once (a synchronous call would hold for its
// whole timeout). The reply, or null.
GVariant* Call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, const GVariantType* replyType) {
  GCancellable* cancel = g_cancellable_new();
  auto* step = new BusStep;
  const gint64 deadline = CallDeadline();
  g_dbus_connection_call(bus, name, path, interface, method, parameters, replyType,
                         G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, cancel, OnBusCallDone, step);
  return AwaitBusStep(step, cancel, deadline, GraceUs).Reply;
}

// The session bus, or null. A bus that accepts the connection and then
// says nothing would hold a synchronous connect for ever.
GDBusConnection* ConnectSessionBus() {
  GCancellable* cancel = g_cancellable_new();
  auto* step = new BusStep;
  const gint64 deadline = CallDeadline();
  g_bus_get(G_BUS_TYPE_SESSION, cancel, OnBusDone, step);
  return AwaitBusStep(step, cancel, deadline, GraceUs).Bus;
}

// The unique bus name of the portal, started first if the bus starts it on
// demand; "" when there is none.
std::string PortalOwner(GDBusConnection* bus) {
  GVariant* started = Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "StartServiceByName",
                           g_variant_new("(su)", PortalName, 0u), nullptr);
  if (started) g_variant_unref(started);
  if (HostInterrupted()) return "";
  GVariant* reply = Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetNameOwner",
                         g_variant_new("(s)", PortalName), G_VARIANT_TYPE("(s)"));
  if (!reply) return "";
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string name = owner;
  g_variant_unref(reply);
  return name;
}

// A token no other client can foretell: the pid, a count and a random number.
std::string NewToken() {
  static unsigned count = 0;
  char token[64];
  snprintf(token, sizeof token, "gossamire_%d_%u_%08x", static_cast<int>(getpid()), ++count,
           g_random_int());
  return token;
}

// The object path on which the portal answers a request with this token:
// the caller's unique bus name without the colon, dots made underscores.
std::string RequestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

guint Subscribe(GDBusConnection* bus, Answer* answer, const std::string& path) {
  return g_dbus_connection_signal_subscribe(
      bus, answer->Portal.c_str(), "org.freedesktop.portal.Request", "Response", path.c_str(),
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, answer, nullptr);
}

// Asks the portal itself (by its unique name); the request's handle, or "".
std::string Ask(GDBusConnection* bus, const std::string& portal, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
  GVariant* reply =
      Call(bus, portal.c_str(), "/org/freedesktop/portal/desktop",
           "org.freedesktop.portal.Screenshot", "Screenshot",
           g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"));
  if (!reply) return "";
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  std::string path = handle;
  g_variant_unref(reply);
  return path;
}

// Asks for the screenshot and waits for the answer on the thread's own main
// context (PortalScreenshot's), so nothing else of the process's runs
// meanwhile.
Answer Request(GDBusConnection* bus) {
  Answer answer;
  answer.Portal = PortalOwner(bus);
  if (answer.Portal.empty() || HostInterrupted()) return answer;
  const std::string token = NewToken();
  GMainContext* context = g_main_context_get_thread_default();
  // Subscribed before asking: the answer may come at once. Older portals
  // return another path than the one the token foretells; signals wait in
  // the context until it is iterated, when the returned path is known.
  answer.Predicted = RequestPath(bus, token);
  const std::string& predicted = answer.Predicted;
  const guint first = Subscribe(bus, &answer, predicted);
  guint second = 0;
  answer.Handle = Ask(bus, answer.Portal, token);
  // A request the portal did not take has no answer, whatever came.
  if (answer.Handle.empty()) answer.Came = false;
  if (!answer.Handle.empty()) {
    if (answer.Handle != predicted) second = Subscribe(bus, &answer, answer.Handle);
    const gint64 end = g_get_monotonic_time() + AnswerTimeoutUs;
    while (!answer.Came && g_get_monotonic_time() < end && !HostInterrupted()) {
      if (!g_main_context_iteration(context, FALSE)) g_usleep(10 * 1000);
    }
  }
  g_dbus_connection_signal_unsubscribe(bus, first);
  if (second) g_dbus_connection_signal_unsubscribe(bus, second);
  while (g_main_context_iteration(context, FALSE)) {
  }
  return answer;
}

// The picture in the opened file as packed top-down blue, green, red, x
// rows. Read through the descriptor, so whatever takes the file's name
// meanwhile is never read.
uint8_t* ReadOpenedPicture(int fd, int32_t* width, int32_t* height) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!ReadPictureDescriptor(fd, &data, &size)) return nullptr;
  DecodedPicture picture;
  const bool decoded = DecodePicture(data, size, &picture);
  std::free(data);
  if (!decoded) return nullptr;
  if (picture.Width > static_cast<uint32_t>(MaxSide) ||
      picture.Height > static_cast<uint32_t>(MaxSide)) {
    FreeDecodedPicture(&picture);
    return nullptr;
  }
  // In place: red and blue change places, the fourth byte is unused.
  uint8_t* pixels = picture.Rgba;
  const size_t count = static_cast<size_t>(picture.Width) * picture.Height;
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + i * 4;
    const uint8_t red = p[0];
    p[0] = p[2];
    p[2] = red;
    p[3] = 0;
  }
  *width = static_cast<int32_t>(picture.Width);
  *height = static_cast<int32_t>(picture.Height);
  return pixels;
}

// The file the portal made for this request, opened as it stands: a regular
// file of this user, not through a link, without blocking on a pipe, and not
// too large to be a picture. -1 otherwise.
int OpenPortalFile(const char* path, struct stat* opened) {
  FileRead result;
  const int fd = OpenRegularFile(path, &result, opened, O_NOFOLLOW);
  if (fd < 0) return -1;
  if (opened->st_uid != geteuid() || static_cast<uint64_t>(opened->st_size) > MaxPictureFileBytes) {
    close(fd);
    return -1;
  }
  return fd;
}

// Removes the file at path if it is still the one opened: the portal saved
// it only because the saver asked. Anything else there stays.
void RemovePortalFile(const char* path, const struct stat& opened) {
  struct stat now;
  if (lstat(path, &now) != 0 || !S_ISREG(now.st_mode) || now.st_uid != geteuid()) return;
  if (now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) return;
  unlink(path);
}

// Takes the turn to ask the portal among this user's saver processes (one
// per output): some portals answer every request with the same file, which
// the first reader removes. The lock's descriptor, -1 when there is no
// place for a lock (then each asks at once), or -2 when the turn never came.
int TakeTurn() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return -1;
  const std::string path = std::string(runtime) + "/gossamire-portal.lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  const gint64 end = g_get_monotonic_time() + LockTimeoutUs;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK || errno == EINTR;
    if (!held || g_get_monotonic_time() >= end || HostInterrupted()) {
      close(fd);
      return held ? -2 : -1;
    }
    g_usleep(20 * 1000);
  }
  return fd;
}

// Asks, reads and removes the portal's file, all in this process's turn.
uint8_t* Screenshot(GDBusConnection* bus, int32_t* width, int32_t* height) {
  const Answer answer = Request(bus);
  if (!answer.Came || answer.Code != 0) return nullptr;
  gchar* path = g_filename_from_uri(answer.Uri.c_str(), nullptr, nullptr);
  if (!path) return nullptr;
  uint8_t* pixels = nullptr;
  struct stat opened;
  const int fd = OpenPortalFile(path, &opened);
  if (fd >= 0) {
    pixels = ReadOpenedPicture(fd, width, height);
    // Broken or not, the picture was made for this request.
    RemovePortalFile(path, opened);
    close(fd);
  }
  g_free(path);
  return pixels;
}

}  // namespace

uint8_t* PortalScreenshot(int32_t* width, int32_t* height) {
  // Every wait runs this context of its own, so nothing else of the
  // process's runs meanwhile.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  uint8_t* pixels = nullptr;
  if (GDBusConnection* bus = ConnectSessionBus()) {
    const int turn = TakeTurn();
    if (turn != -2 && !HostInterrupted()) pixels = Screenshot(bus, width, height);
    if (turn >= 0) close(turn);
    g_object_unref(bus);
  }
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return pixels;
}

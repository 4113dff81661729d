// The desktop through the desktop portal's Screenshot, for compositors that
// keep screen copy to themselves: a non-interactive request on the session
// bus, whose answer names a picture file.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/picture/picture_decode.h"
#include "platform/posix/screen_sources.h"

namespace {

constexpr gint CallTimeoutMs = 5000;
// The portal may ask the user first; the saver does not wait for long.
constexpr gint64 AnswerTimeoutUs = 8 * G_USEC_PER_SEC;
constexpr int MaxSide = 16384;

struct Answer {
  bool Came = false;
  guint32 Code = 2;  // 0 success, 1 cancelled by the user, 2 other failure
  std::string Uri;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &answer->Code, &results);
  const gchar* uri = nullptr;
  if (g_variant_lookup(results, "uri", "&s", &uri)) answer->Uri = uri;
  g_variant_unref(results);
  answer->Came = true;
}

// The object path on which the portal answers a request with this token:
// the caller's unique bus name without the colon, dots made underscores.
std::string RequestPath(GDBusConnection* bus, const char* token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string("/org/freedesktop/portal/desktop/request/") + sender + "/" + token;
}

bool Ask(GDBusConnection* bus, const char* token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
  g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Screenshot", "Screenshot", g_variant_new("(sa{sv})", "", &options),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

// Asks for the screenshot and waits for the answer on a main context of its
// own, so nothing else of the process's runs meanwhile.
Answer Request(GDBusConnection* bus) {
  Answer answer;
  char token[40];
  snprintf(token, sizeof token, "gossamire_%d", static_cast<int>(getpid()));
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const std::string path = RequestPath(bus, token);
  // Subscribed before asking: the answer may come at once.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, nullptr, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &answer, nullptr);
  if (Ask(bus, token)) {
    const gint64 end = g_get_monotonic_time() + AnswerTimeoutUs;
    while (!answer.Came && g_get_monotonic_time() < end) {
      if (!g_main_context_iteration(context, FALSE)) g_usleep(10 * 1000);
    }
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return answer;
}

// The picture as packed top-down blue, green, red, x rows.
uint8_t* ReadPicture(const char* path, int32_t* width, int32_t* height) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!ReadPictureFile(path, &data, &size)) return nullptr;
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

}  // namespace

uint8_t* PortalScreenshot(int32_t* width, int32_t* height) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return nullptr;
  }
  const Answer answer = Request(bus);
  g_object_unref(bus);
  if (!answer.Came || answer.Code != 0) return nullptr;
  gchar* path = g_filename_from_uri(answer.Uri.c_str(), nullptr, nullptr);
  if (!path) return nullptr;
  uint8_t* pixels = ReadPicture(path, width, height);
  // The portal saved the picture only because the saver asked: it goes.
  if (pixels) unlink(path);
  g_free(path);
  return pixels;
}

// The wallpaper that GNOME, MATE or Xfce shows, when the wallpaper store
// names none.
#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/picture/picture_format.h"
#include "platform/posix/settings/store_file.h"
#include "platform/posix/system/user_folders.h"

namespace {

constexpr size_t PathSize = 260;

// Copies a local picture file's name into buffer[PathSize]; a name that does
// not fit is refused, not cut.
bool TakeIfPicture(const char* path, char* buffer) {
  if (!path || std::strlen(path) >= PathSize || !IsLocalPictureFile(path)) return false;
  std::memcpy(buffer, path, std::strlen(path) + 1);
  return true;
}

// A string key's value; empty when the schema lacks the key or it is no string.
std::string StringKey(GSettingsSchema* schema, const char* key) {
  if (!g_settings_schema_has_key(schema, key)) return {};
  GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
  const bool isString =
      g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE_STRING);
  g_settings_schema_key_unref(schemaKey);
  if (!isString) return {};
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  gchar* value = g_settings_get_string(settings, key);
  std::string text = value ? value : "";
  g_free(value);
  g_object_unref(settings);
  return text;
}

// Schemas are looked up first: GSettings ends the process when asked for
// one that is not installed.
GSettingsSchema* LookupSchema(const char* id) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

bool PrefersDark() {
  GSettingsSchema* schema = LookupSchema("org.gnome.desktop.interface");
  if (!schema) return false;
  const bool dark = StringKey(schema, "color-scheme") == "prefer-dark";
  g_settings_schema_unref(schema);
  return dark;
}

bool GnomeWallpaper(char* buffer) {
  GSettingsSchema* schema = LookupSchema("org.gnome.desktop.background");
  if (!schema) return false;
  std::string uri;
  if (PrefersDark()) uri = StringKey(schema, "picture-uri-dark");
  if (uri.empty()) uri = StringKey(schema, "picture-uri");
  g_settings_schema_unref(schema);
  // file:// URIs only; other schemes give no file name.
  gchar* path = uri.empty() ? nullptr : g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  const bool found = TakeIfPicture(path, buffer);
  g_free(path);
  return found;
}

// MATE keeps a plain file name rather than a URI.
bool MateWallpaper(char* buffer) {
  GSettingsSchema* schema = LookupSchema("org.mate.background");
  if (!schema) return false;
  const std::string path = StringKey(schema, "picture-filename");
  g_settings_schema_unref(schema);
  return TakeIfPicture(path.c_str(), buffer);
}

// Under MATE its own setting comes first: GNOME's schema, when installed
// too, holds GNOME's default picture, not the one on the user's desktop.
bool OnMate() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return desktop && std::strstr(desktop, "MATE");
}

// Xfce's desktop channel: the first "last-image" property below "backdrop"
// that names a local picture file.
struct XfceSearch {
  int Depth = 0;
  int BackdropDepth = 0;  // depth of the "backdrop" property, 0 while outside
  char* Buffer = nullptr;
  bool Found = false;
};

void XfceStart(GMarkupParseContext*, const gchar* element, const gchar** names,
               const gchar** values, gpointer data, GError**) {
  auto* search = static_cast<XfceSearch*>(data);
  ++search->Depth;
  if (std::strcmp(element, "property") != 0) return;
  const char* name = nullptr;
  const char* value = nullptr;
  for (int i = 0; names[i]; ++i) {
    if (std::strcmp(names[i], "name") == 0) name = values[i];
    if (std::strcmp(names[i], "value") == 0) value = values[i];
  }
  if (!name) return;
  if (search->BackdropDepth == 0 && std::strcmp(name, "backdrop") == 0) {
    search->BackdropDepth = search->Depth;
  } else if (search->BackdropDepth != 0 && !search->Found &&
             std::strcmp(name, "last-image") == 0) {
    search->Found = TakeIfPicture(value, search->Buffer);
  }
}

void XfceEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
  auto* search = static_cast<XfceSearch*>(data);
  if (search->Depth == search->BackdropDepth) search->BackdropDepth = 0;
  --search->Depth;
}

bool XfceWallpaper(char* buffer) {
  // The config folder as the store finds it, so that a relative HOME names
  // the same place after set-up has changed the working folder.
  const std::string path =
      ConfigFolder() + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml";
  // A small settings file like the store, read by the same rules: a pipe
  // or device named so is never waited on, a huge file never taken whole.
  std::string text;
  if (ReadStoreFile(path, &text) != StoreRead::Read) return false;
  XfceSearch search;
  search.Buffer = buffer;
  GMarkupParser parser{XfceStart, XfceEnd, nullptr, nullptr, nullptr};
  GMarkupParseContext* context =
      g_markup_parse_context_new(&parser, static_cast<GMarkupParseFlags>(0), &search, nullptr);
  g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), nullptr);
  g_markup_parse_context_free(context);
  return search.Found;
}

}  // namespace

bool PlatformDesktopWallpaper(char* buffer) {
  if (OnMate() && MateWallpaper(buffer)) return true;
  return GnomeWallpaper(buffer) || MateWallpaper(buffer) || XfceWallpaper(buffer);
}

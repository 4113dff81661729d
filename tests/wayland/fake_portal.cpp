// A stand-in for the desktop portal on a test's own session bus: it answers
// every Screenshot request with a fresh copy of the picture it was given.
//   fake_portal PICTURE.png FOLDER
// The copies go into FOLDER as shot-N.png; each request is logged on standard
// output as "fake portal: Screenshot interactive=0|1 -> PATH".
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The argument types here have to agree with the format strings in OnCall: a string and a
// dictionary come in, an object path goes out.
const char Introspection[] =
    "<node><interface name='org.freedesktop.portal.Screenshot'>"
    "<method name='Screenshot'><arg type='s' name='parent_window' direction='in'/>"
    "<arg type='a{sv}' name='options' direction='in'/>"
    "<arg type='o' name='handle' direction='out'/></method>"
    "</interface></node>";

std::string Picture, Folder;
int Shots = 0;

// Builds the request path the way the portal interface defines it, so a caller can work it out and
// subscribe before calling. Sender ":1.42" with token "t" ends in "/request/1_42/t": the colon is
// dropped and dots become underscores.
std::string HandleFor(const gchar* sender, const gchar* token) {
  std::string name = sender + 1;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return std::string("/org/freedesktop/portal/desktop/request/") + name + "/" + token;
}

// Copies the picture, answers the call with the request's path, then sends the result as a
// Response signal on that path. The reply goes out first, so the caller knows the handle by the
// time the signal arrives.
void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* parent = nullptr;
  GVariant* options = nullptr;
  // The & borrows the string from parameters, while @ hands over a new reference to the
  // dictionary, which is released at the end.
  g_variant_get(parameters, "(&s@a{sv})", &parent, &options);
  const gchar* token = "t";
  gboolean interactive = TRUE;
  // A lookup that finds no key leaves its variable alone, so the defaults above apply.
  g_variant_lookup(options, "handle_token", "&s", &token);
  g_variant_lookup(options, "interactive", "b", &interactive);
  const std::string handle = HandleFor(sender, token);
  const std::string shot = Folder + "/shot-" + std::to_string(++Shots) + ".png";
  GFile* from = g_file_new_for_path(Picture.c_str());
  GFile* to = g_file_new_for_path(shot.c_str());
  g_file_copy(from, to, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, nullptr);
  gchar* uri = g_file_get_uri(to);
  g_object_unref(from);
  g_object_unref(to);
  printf("fake portal: Screenshot interactive=%d -> %s\n", interactive ? 1 : 0, shot.c_str());
  // Output to a pipe is buffered; without the flush a test reading the log would wait for the
  // line.
  fflush(stdout);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "uri", g_variant_new_string(uri));
  // Sent to the caller alone. Response code 0 means success, and g_variant_new uses up the
  // builder, so it needs no clearing.
  g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request",
                                "Response", g_variant_new("(ua{sv})", 0u, &results), nullptr);
  g_free(uri);
  g_variant_unref(options);
}

const GDBusInterfaceVTable VTable = {OnCall, nullptr, nullptr, {}};

void OnBus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto* info = static_cast<GDBusNodeInfo*>(data);
  // The XML declares a single interface, so index 0 is the one to register.
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                    &VTable, nullptr, nullptr, nullptr);
}

void OnName(GDBusConnection*, const gchar*, gpointer) {
  printf("fake portal: ready\n");
  fflush(stdout);
}

// GLib also calls this when no connection to the bus can be made, hence the two causes in the
// message.
void OnNameLost(GDBusConnection*, const gchar*, gpointer) {
  fprintf(stderr, "fake portal: no session bus, or the name is taken\n");
  exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: fake_portal PICTURE.png FOLDER\n");
    return 2;
  }
  Picture = argv[1];
  Folder = argv[2];
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The object is registered when the bus comes, before the name is owned.
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                 OnBus, OnName, OnNameLost, info, nullptr);
  // Nothing quits the loop: the process serves requests until it is killed or OnNameLost exits.
  g_main_loop_run(loop);
  return 1;
}

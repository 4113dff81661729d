// A stand-in for UPower on a test's own system bus.
//   fake_upower true|false|text|silent
// true, false: OnBattery is that boolean; text: OnBattery is the string
// "true"; silent: the object's calls are never answered. Prints
// "fake upower: ready" once it owns the name.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Mode;

std::string Introspection() {
  const char* type = Mode == "text" ? "s" : "b";
  return std::string(
             "<node><interface name='org.freedesktop.UPower'>"
             "<property name='OnBattery' type='") +
         type + "' access='read'/></interface></node>";
}

GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                      GError**, gpointer) {
  if (strcmp(name, "OnBattery") != 0) return nullptr;
  if (Mode == "text") return g_variant_new_string("true");
  return g_variant_new_boolean(Mode == "true");
}

const GDBusInterfaceVTable VTable = {nullptr, GetProperty, nullptr, {}};

// Drops every call to UPower's object before it is answered.
GDBusMessage* DropCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
      g_strcmp0(g_dbus_message_get_path(message), "/org/freedesktop/UPower") == 0) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

void OnBus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto* info = static_cast<GDBusNodeInfo*>(data);
  if (Mode == "silent") g_dbus_connection_add_filter(bus, DropCalls, nullptr, nullptr);
  g_dbus_connection_register_object(bus, "/org/freedesktop/UPower", info->interfaces[0], &VTable,
                                    nullptr, nullptr, nullptr);
}

void OnName(GDBusConnection*, const gchar*, gpointer) {
  printf("fake upower: ready\n");
  fflush(stdout);
}

void OnNameLost(GDBusConnection*, const gchar*, gpointer) {
  fprintf(stderr, "fake upower: no system bus, or the name is taken\n");
  exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fake_upower true|false|text|silent\n");
    return 2;
  }
  Mode = argv[1];
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(Introspection().c_str(), nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name(G_BUS_TYPE_SYSTEM, "org.freedesktop.UPower", G_BUS_NAME_OWNER_FLAGS_NONE, OnBus,
                 OnName, OnNameLost, info, nullptr);
  g_main_loop_run(loop);
  return 1;
}

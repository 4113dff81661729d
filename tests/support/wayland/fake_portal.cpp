// A stand-in for the desktop portal on a test's own session bus: it answers
// every Screenshot request with a fresh copy of the picture it was given.
//   fake_portal [--as-is|--one-file] [--silent|--mute] [--forge FORGED.png] PICTURE FOLDER
// The copies go into FOLDER as shot-N.png; each request is logged on standard
// output as "fake portal: Screenshot interactive=0|1 -> URI".
//   --as-is   answer with PICTURE itself (a link, a pipe...), not a copy
//   --silent  return the request's handle but never answer on it
//   --mute    never even return from the call (logged as "fake portal:
//             Screenshot muted")
//   --one-file  answer every request with FOLDER/out.png, written anew for
//             each, as a portal that always saves to the same place; the
//             answer comes 300 ms after the request, 500 ms after the last
//   --forge   before the answer, another client of the bus sends a Response
//             of its own on the request's path, naming FOLDER/forged-N.png (a
//             copy of FORGED.png), logged as "fake portal: forged -> URI"
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char Introspection[] =
    "<node><interface name='org.freedesktop.portal.Screenshot'>"
    "<method name='Screenshot'><arg type='s' name='parent_window' direction='in'/>"
    "<arg type='a{sv}' name='options' direction='in'/>"
    "<arg type='o' name='handle' direction='out'/></method>"
    "</interface></node>";

std::string Picture, Folder, Forged;
bool AsIs = false, Silent = false, OneFile = false, Mute = false;
int Shots = 0;
GDBusConnection* Forger = nullptr;

std::string HandleFor(const gchar* sender, const gchar* token) {
  std::string name = sender + 1;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return std::string("/org/freedesktop/portal/desktop/request/") + name + "/" + token;
}

// A copy of from at FOLDER/NAME; its uri.
std::string CopyOf(const std::string& from, const std::string& name) {
  const std::string path = Folder + "/" + name;
  GFile* source = g_file_new_for_path(from.c_str());
  GFile* target = g_file_new_for_path(path.c_str());
  g_file_copy(source, target, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, nullptr);
  gchar* uri = g_file_get_uri(target);
  std::string text = uri;
  g_free(uri);
  g_object_unref(source);
  g_object_unref(target);
  return text;
}

std::string UriOf(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

void SendResponse(GDBusConnection* bus, const gchar* to, const std::string& handle,
                  const std::string& uri) {
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&results, "{sv}", "uri", g_variant_new_string(uri.c_str()));
  g_dbus_connection_emit_signal(bus, to, handle.c_str(), "org.freedesktop.portal.Request",
                                "Response", g_variant_new("(ua{sv})", 0u, &results), nullptr);
  // Sent before anything else happens: the forged answer comes first.
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

struct Later {
  GDBusConnection* Bus;
  std::string To, Handle, Uri;
};

gboolean SendLater(gpointer data) {
  auto* later = static_cast<Later*>(data);
  SendResponse(later->Bus, later->To.c_str(), later->Handle, later->Uri);
  delete later;
  return G_SOURCE_REMOVE;
}

void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* parent = nullptr;
  GVariant* options = nullptr;
  if (Mute) {
    // The call stays unanswered: the invocation is kept, never returned.
    printf("fake portal: Screenshot muted\n");
    fflush(stdout);
    g_object_ref(invocation);
    return;
  }
  g_variant_get(parameters, "(&s@a{sv})", &parent, &options);
  const gchar* token = "t";
  gboolean interactive = TRUE;
  g_variant_lookup(options, "handle_token", "&s", &token);
  g_variant_lookup(options, "interactive", "b", &interactive);
  const std::string handle = HandleFor(sender, token);
  ++Shots;
  if (Forger) {
    const std::string forged = CopyOf(Forged, "forged-" + std::to_string(Shots) + ".png");
    printf("fake portal: forged -> %s\n", forged.c_str());
    SendResponse(Forger, sender, handle, forged);
  }
  std::string uri;
  if (AsIs) {
    uri = UriOf(Picture);
  } else if (OneFile) {
    uri = CopyOf(Picture, "out.png");
  } else {
    uri = CopyOf(Picture, "shot-" + std::to_string(Shots) + ".png");
  }
  printf("fake portal: Screenshot interactive=%d -> %s\n", interactive ? 1 : 0, uri.c_str());
  fflush(stdout);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
  if (OneFile) {
    // Answers at least 300 ms after the request and 500 ms after the last
    // answer: one client has read the file before the next one hears of it.
    const gint64 now = g_get_monotonic_time() / 1000;
    static gint64 nextAnswer = 0;
    const gint64 delay = nextAnswer - now > 300 ? nextAnswer - now : 300;
    nextAnswer = now + delay + 500;
    g_timeout_add(static_cast<guint>(delay), SendLater, new Later{bus, sender, handle, uri});
  } else if (!Silent) {
    SendResponse(bus, sender, handle, uri);
  }
  g_variant_unref(options);
}

const GDBusInterfaceVTable VTable = {OnCall, nullptr, nullptr, {}};

void OnBus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto* info = static_cast<GDBusNodeInfo*>(data);
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                    &VTable, nullptr, nullptr, nullptr);
}

void OnName(GDBusConnection*, const gchar*, gpointer) {
  printf("fake portal: ready\n");
  fflush(stdout);
}

void OnNameLost(GDBusConnection*, const gchar*, gpointer) {
  fprintf(stderr, "fake portal: no session bus, or the name is taken\n");
  exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  for (; next < argc && argv[next][0] == '-'; ++next) {
    if (strcmp(argv[next], "--as-is") == 0) {
      AsIs = true;
    } else if (strcmp(argv[next], "--one-file") == 0) {
      OneFile = true;
    } else if (strcmp(argv[next], "--silent") == 0) {
      Silent = true;
    } else if (strcmp(argv[next], "--mute") == 0) {
      Mute = true;
    } else if (strcmp(argv[next], "--forge") == 0 && next + 1 < argc) {
      Forged = argv[++next];
    } else {
      break;
    }
  }
  if (argc - next != 2) {
    fprintf(stderr, "usage: fake_portal [--as-is|--one-file] [--silent|--mute] [--forge FORGED.png] "
                    "PICTURE FOLDER\n");
    return 2;
  }
  Picture = argv[next];
  Folder = argv[next + 1];
  if (!Forged.empty()) {
    // A client of its own, as any other program on the bus could be.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    Forger = address ? g_dbus_connection_new_for_address_sync(
                           address,
                           static_cast<GDBusConnectionFlags>(
                               G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                           nullptr, nullptr, nullptr)
                     : nullptr;
    g_free(address);
    if (!Forger) {
      fprintf(stderr, "fake portal: no second connection to the bus\n");
      return 1;
    }
  }
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The object is registered when the bus comes, before the name is owned.
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                 OnBus, OnName, OnNameLost, info, nullptr);
  g_main_loop_run(loop);
  return 1;
}

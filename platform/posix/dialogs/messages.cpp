// Message boxes through GTK when a display is there and the host's saver
// does not cover it, always on standard error; quit requests through the
// host's exported hook.
#include "platform/host_contract.h"
#include "platform/platform.h"
#include "platform/posix/system/host_hooks.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

bool DisplayAvailable() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

void ShowGtkBox(const char* text, const char* caption) {
  static bool ready = false;
  static bool tried = false;
  if (!tried) {
    tried = true;
    ready = gtk_init_check(nullptr, nullptr);
  }
  if (!ready) return;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

void PlatformMessageBox(const char* text, const char* caption) {
  fprintf(stderr, "%s: %s\n", caption, text);
  fflush(stderr);
  // A modal box beneath a full-screen saver is one nobody can close: the run
  // would hang there instead of ending.
  if (DisplayAvailable() && !HostWantsNoMessageBoxes()) ShowGtkBox(text, caption);
}

void PlatformPostQuit(int exitCode) {
  auto hook =
      reinterpret_cast<GossamireHostQuitHook>(dlsym(RTLD_DEFAULT, GOSSAMIRE_HOST_QUIT_SYMBOL));
  if (hook) {
    hook(exitCode);
  } else {
    fprintf(stderr, "gossamire: the host offers no quit hook (%s); quit request dropped\n",
            GOSSAMIRE_HOST_QUIT_SYMBOL);
  }
}

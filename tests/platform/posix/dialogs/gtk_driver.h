// Drives GTK windows of the module from inside the test process (which
// shares GTK with the module): finds them and their controls, and works them
// with real pointer and key input through xdotool, one step per tick of the
// running event loop so that GTK handles each input before the next comes.
#ifndef GOSSAMIRE_TESTS_PLATFORM_POSIX_DIALOGS_GTK_DRIVER_H
#define GOSSAMIRE_TESTS_PLATFORM_POSIX_DIALOGS_GTK_DRIVER_H

#include <gtk/gtk.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

inline GtkWidget* FindNamed(GtkWidget* widget, const std::string& name) {
  if (name == gtk_widget_get_name(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    found = FindNamed(GTK_WIDGET(child->data), name);
  }
  g_list_free(children);
  return found;
}

// The mapped toplevel window with this title, if any.
inline GtkWidget* WindowTitled(const char* wanted) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
    if (title && std::string(title) == wanted &&
        gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
      found = GTK_WIDGET(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

inline bool RunProgram(const std::vector<std::string>& args) {
  std::vector<gchar*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
  argv.push_back(nullptr);
  gint status = -1;
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, nullptr, nullptr, &status, nullptr);
  return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Screen position of a point of a widget, given as fractions of its size.
inline bool ScreenPoint(GtkWidget* widget, double fx, double fy, int* x, int* y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int wx = 0;
  int wy = 0;
  if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &wx, &wy)) return false;
  int ox = 0;
  int oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  *x = ox + wx + static_cast<int>(a.width * fx);
  *y = oy + wy + static_cast<int>(a.height * fy);
  return true;
}

inline bool Click(GtkWidget* widget, double fx = 0.5, double fy = 0.5) {
  int x = 0;
  int y = 0;
  return ScreenPoint(widget, fx, fy, &x, &y) &&
         RunProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
              "1"});
}

// Gives the widget the keyboard focus, as a click would without its effect.
inline bool Focus(GtkWidget* widget) {
  if (!widget) return false;
  gtk_widget_grab_focus(widget);
  // A combo box hands the focus to its button inside.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(widget)));
  return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

inline bool Key(const char* key) { return RunProgram({"xdotool", "key", key}); }

// Steps run one per tick of the dialog's loop, so that GTK handles each
// input before the next comes.
// Remove the tick (g_source_remove_by_user_data) once the window is closed.
struct Driver {
  const char* Title = "3D Gossamire Settings";  // of the window driven
  std::function<void(GtkWidget*)> Abandon;      // closes it when a step fails
  std::vector<std::function<bool(GtkWidget*)>> Steps;
  size_t Next = 0;
  int Ticks = 0;
  std::string Failure;
  bool Cancelled = false;
  bool Again = false;
  // For a step that waits on something not there yet (a window the last
  // step opens): the step runs again on the next tick, within the time limit.
  bool Wait() {
    Again = true;
    return false;
  }
};

inline gboolean Tick(gpointer data) {
  Driver* driver = static_cast<Driver*>(data);
  GtkWidget* window = WindowTitled(driver->Title);
  if (++driver->Ticks > 150) {  // 30 s: give up and close the dialog
    driver->Failure = "the dialog did not finish its steps in time";
    if (window) {
      driver->Cancelled = true;
      driver->Abandon(window);
    }
    return G_SOURCE_REMOVE;
  }
  if (!window || !gtk_widget_get_realized(window)) return G_SOURCE_CONTINUE;
  if (driver->Next >= driver->Steps.size()) return G_SOURCE_REMOVE;
  if (!driver->Steps[driver->Next](window)) {
    if (driver->Again) {
      driver->Again = false;
      return G_SOURCE_CONTINUE;
    }
    driver->Failure = "step " + std::to_string(driver->Next) + " failed";
    driver->Cancelled = true;
    driver->Abandon(window);
    return G_SOURCE_REMOVE;
  }
  ++driver->Next;
  return G_SOURCE_CONTINUE;
}

#endif

// The real GTK settings dialog, end to end: the module is loaded with dlopen
// and DisplayDialog opens the dialog on an X server of the test's own. A
// driver in the dialog's own event loop finds the controls and works them
// with real pointer and key input (xdotool), presses OK, and the test reads
// the store file back. With GOSSAMIRE_DIALOG_SCREENSHOT set, the dialog is
// also photographed into that file before OK is pressed.
#include <dlfcn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/dialog/xvfb.h"
#include "tests/settings/store_fixture.h"

namespace {

using DisplayDialogFn = int32_t (*)(uintptr_t, uintptr_t, uint32_t);

// Searches depth first and returns the first widget with that name, the starting widget included,
// or null if the tree has none. Only containers are descended into.
GtkWidget* FindNamed(GtkWidget* widget, const std::string& name) {
  if (name == gtk_widget_get_name(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  // The returned list belongs to the caller, the widgets in it do not. The loop stops at a match
  // rather than returning, so the list is freed on both paths.
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    found = FindNamed(GTK_WIDGET(child->data), name);
  }
  g_list_free(children);
  return found;
}

// Finds the dialog by its exact title among this process's top-level windows. It returns null
// until the window is mapped, which the driver takes as a sign to wait.
GtkWidget* DialogWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
    if (title && std::string(title) == "3D Gossamire Settings" &&
        gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
      found = GTK_WIDGET(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Runs a program found on the PATH and waits for it to end. The dialog's loop stands still
// meanwhile, so GTK handles the input it produced only after the current tick returns. True means
// a normal exit with status 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<gchar*> argv;
  // The pointers refer to the strings in args, which outlive the synchronous call; the null pushed
  // afterwards ends the array.
  for (const std::string& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
  argv.push_back(nullptr);
  gint status = -1;
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, nullptr, nullptr, &status, nullptr);
  return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Screen position of a point of a widget, given as fractions of its size.
bool ScreenPoint(GtkWidget* widget, double fx, double fy, int* x, int* y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int wx = 0;
  int wy = 0;
  // Gives the widget's corner relative to its top-level window; adding that window's origin turns
  // it into a screen position.
  if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &wx, &wy)) return false;
  int ox = 0;
  int oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  GtkAllocation a;
  // With the window at 100, the widget 20 further in and 200 wide, a fraction of 0.5 gives x = 100
  // + 20 + 100 = 220.
  gtk_widget_get_allocation(widget, &a);
  *x = ox + wx + static_cast<int>(a.width * fx);
  *y = oy + wy + static_cast<int>(a.height * fy);
  return true;
}

// Clicks the middle of the widget unless told otherwise. The --sync option makes xdotool wait for
// the pointer to arrive before it clicks.
bool Click(GtkWidget* widget, double fx = 0.5, double fy = 0.5) {
  int x = 0;
  int y = 0;
  return ScreenPoint(widget, fx, fy, &x, &y) &&
         RunProgram({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
              "1"});
}

// The key goes to whatever has the focus, so the steps click a bar before sending keys to it.
bool Key(const char* key) { return RunProgram({"xdotool", "key", key}); }

// Steps run one per tick of the dialog's loop, so that GTK handles each
// input before the next comes.
struct Driver {
  // Each step gets the dialog window; returning false stops the run and cancels the dialog.
  std::vector<std::function<bool(GtkWidget*)>> Steps;
  size_t Next = 0;
  int Ticks = 0;
  std::string Failure;
  // Set when the driver itself closed the dialog through control-2, to tell this from an end
  // through OK.
  bool Cancelled = false;
};

// Timer callback that runs at most one step per call. Ticks spent waiting for the window count
// towards the limit too, so a dialog that never becomes ready can't keep the driver going.
gboolean Tick(gpointer data) {
  Driver* driver = static_cast<Driver*>(data);
  GtkWidget* window = DialogWindow();
  if (++driver->Ticks > 150) {  // 30 s: give up and close the dialog
    driver->Failure = "the dialog did not finish its steps in time";
    if (window) {
      driver->Cancelled = true;
      // Without this the dialog would stay open and DisplayDialog would not return to the test.
      gtk_button_clicked(GTK_BUTTON(FindNamed(window, "control-2")));
    }
    return G_SOURCE_REMOVE;
  }
  if (!window || !gtk_widget_get_realized(window)) return G_SOURCE_CONTINUE;
  if (driver->Next >= driver->Steps.size()) return G_SOURCE_REMOVE;
  if (!driver->Steps[driver->Next](window)) {
    driver->Failure = "step " + std::to_string(driver->Next) + " failed";
    driver->Cancelled = true;
    gtk_button_clicked(GTK_BUTTON(FindNamed(window, "control-2")));
    return G_SOURCE_REMOVE;
  }
  // Counted only after success, so Next equals the number of steps exactly when all have run. This
  // holds for the OK step as well, whose click is handled after this tick.
  ++driver->Next;
  return G_SOURCE_CONTINUE;
}

class GtkDialogTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    // Copied into a string because the test replaces the variable, after which the pointer from
    // getenv may no longer be valid.
    savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    temp.AddFolder("data");
    temp.AddFolder("pics");
    temp.AddFile("pics/a.jpg");
  }
  void TearDown() override {
    setenv("DISPLAY", savedDisplay.c_str(), 1);
    StoreTest::TearDown();
  }
  std::string savedDisplay;
};

// Starts from a count of 20 (hex 14), a speed of 50 (hex 32) and shadows on, changes all three by
// real input, and looks for the results in the store's text.
TEST_F(GtkDialogTest, ChangesMadeWithPointerAndKeysAreSavedByOk) {
  Xvfb server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  // Has to come before DisplayDialog, so that the dialog opens on the test's own server. The
  // xdotool processes inherit it and reach the same display.
  setenv("DISPLAY", server.Display().c_str(), 1);
  WriteStore(GossamireStore("\"MaxBFly\"=dword:00000014\n\"FlySpeed\"=dword:00000032\n"
                            "\"WantShadow\"=dword:00000001\n\"BGType\"=dword:00000002\n"
                            "\"BFly Path\"=\"" + temp.Folder() + "data/\"\n"
                            "\"BGPath\"=\"" + temp.Folder() + "pics/\"\n"));

  void* module = dlopen(GOSSAMIRE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto displayDialog = reinterpret_cast<DisplayDialogFn>(dlsym(module, "DisplayDialog"));
  ASSERT_NE(displayDialog, nullptr);

  const char* shot = getenv("GOSSAMIRE_DIALOG_SCREENSHOT");
  Driver driver;
  auto named = [](GtkWidget* window, int id) {
    return FindNamed(window, "control-" + std::to_string(id));
  };
  // The steps capture local variables by reference, which works because DisplayDialog returns only
  // after the dialog has closed, while those locals still exist.
  driver.Steps = {
      [&](GtkWidget* w) { return Click(named(w, 1004)); },              // shadows off
      [&](GtkWidget* w) { return Click(named(w, 1005), 0.5, 0.5); },    // focus the count
      [&](GtkWidget*) { return Key("End"); },                          // count to 100
      [&](GtkWidget* w) { return Click(named(w, 1014), 0.5, 0.5); },    // focus the speed
      [&](GtkWidget*) { return Key("Home"); },                         // speed to 10
      [&](GtkWidget*) { return Key("Right"); },                        // and one more
      [&](GtkWidget* w) {
        // Without a file name the step counts as done, so the number of steps is the same with and
        // without a picture.
        if (!shot || !*shot) return true;
        int x = 0;
        int y = 0;
        ScreenPoint(w, 0, 0, &x, &y);
        const std::string geometry = std::to_string(gtk_widget_get_allocated_width(w)) + "x" +
                                     std::to_string(gtk_widget_get_allocated_height(w)) + "+" +
                                     std::to_string(x) + "+" + std::to_string(y);
        return RunProgram({"import", "-window", "root", "-crop", geometry, "+repage", shot});
      },
      [&](GtkWidget* w) { return Click(named(w, 1)); },  // OK
  };
  // Installed before the call below, which blocks in the dialog's own loop; that loop is what
  // fires the timer.
  g_timeout_add(200, Tick, &driver);

  EXPECT_EQ(displayDialog(0, 0, 7), 1);
  EXPECT_EQ(driver.Failure, "");
  EXPECT_FALSE(driver.Cancelled);
  EXPECT_EQ(driver.Next, driver.Steps.size());

  const std::string store = ReadStore();
  // Hex 64 is 100, the count bar's maximum reached with End. The speed's 0b is 11: Home went to 10
  // and Right added one.
  EXPECT_NE(store.find("\"MaxBFly\"=dword:00000064"), std::string::npos) << store;
  EXPECT_NE(store.find("\"FlySpeed\"=dword:0000000b"), std::string::npos) << store;
  EXPECT_NE(store.find("\"WantShadow\"=dword:00000000"), std::string::npos) << store;
  // The backdrop and its folder were not touched, and saving must write them back unchanged.
  EXPECT_NE(store.find("\"BGType\"=dword:00000002"), std::string::npos) << store;
  EXPECT_NE(store.find("\"BGPath\"=\"" + temp.Folder() + "pics/\""), std::string::npos) << store;
  dlclose(module);
}

}  // namespace

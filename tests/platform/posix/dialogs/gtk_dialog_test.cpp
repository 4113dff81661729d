// The real GTK settings dialog, end to end: the module is loaded with dlopen
// and DisplayDialog opens the dialog on an X server of the test's own. A
// driver in the dialog's own event loop finds the controls and works them
// with real pointer and key input (xdotool), presses OK, and the test reads
// the store file back.
#include <dlfcn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "resources/web_address.h"
#include "tests/platform/posix/dialogs/gtk_driver.h"
#include "tests/support/xvfb.h"
#include "tests/settings/store_fixture.h"
#include "tools/bflywrite/bfly_writer.h"

namespace {

using DisplayDialogFn = int32_t (*)(uintptr_t, uintptr_t, uint32_t);

// Each test builds on this: the folders that the store text names exist before the dialog reads
// them, and DISPLAY can be pointed at the shared X server for one test and set back afterwards.
class GtkDialogTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    // getenv may return null, which a std::string cannot be built from, so an unset DISPLAY is
    // kept as the empty string.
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

TEST_F(GtkDialogTest, ChangesMadeWithPointerAndKeysAreSavedByOk) {
  ASSERT_FALSE(SharedXvfbDisplay().empty()) << "Xvfb did not start";
  setenv("DISPLAY", SharedXvfbDisplay().c_str(), 1);
  // The names sort in the order given and the store below selects a-first, so one Down key in the
  // species list must land on b-second.
  for (const char* name : {"a-first", "b-second"}) {
    BflyWriteSpec species;
    species.Name = name;
    species.Entries = {{BflyKindModel, 0, {1, 2, 3, 4}}, {BflyKindTexture, 0, {5, 6}}};
    std::string error;
    ASSERT_TRUE(WriteBflyFile(temp.Folder() + "data/" + name + ".bfly", species, &error)) << error;
  }
  // Each setting that a step changes starts at a value other than the one expected later: the
  // count at 0x14 = 20, the speed at 0x32 = 50, shadows on, mixing 0. BGType and BGPath are not
  // touched by any step and show that OK keeps what was not changed.
  WriteStore(GossamireStore("\"MaxBFly\"=dword:00000014\n\"FlySpeed\"=dword:00000032\n"
                            "\"WantShadow\"=dword:00000001\n\"BGType\"=dword:00000002\n"
                            "\"MixBFly\"=dword:00000000\n\"Selected BFly\"=\"a-first.bfly\"\n"
                            "\"BFly Path\"=\"" + temp.Folder() + "data/\"\n"
                            "\"BGPath\"=\"" + temp.Folder() + "pics/\"\n"));

  // RTLD_NOW resolves the functions the module needs at load, so a missing one fails here with a
  // dlerror text and not in the middle of the dialog.
  void* module = dlopen(GOSSAMIRE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto displayDialog = reinterpret_cast<DisplayDialogFn>(dlsym(module, "DisplayDialog"));
  ASSERT_NE(displayDialog, nullptr);

  Driver driver;
  // displayDialog blocks until its window closes, so a failed step has to close the dialog itself
  // or the test would hang.
  driver.Abandon = [](GtkWidget* w) { gtk_button_clicked(GTK_BUTTON(FindNamed(w, "control-2"))); };
  auto named = [](GtkWidget* window, int id) {
    return FindNamed(window, "control-" + std::to_string(id));
  };
  // A loaded machine may deliver input late: a key goes only once the click
  // before it has moved the focus, and the next step waits for the slider.
  auto keyOnFocused = [&](int id, const char* key) {
    // The step runs long after keyOnFocused has returned, so id and key are captured by value;
    // only driver, which outlives the dialog, is held by reference.
    return [&driver, named, id, key](GtkWidget* w) {
      GtkWidget* scale = named(w, id);
      GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w));
      // The focus is null while no control has it, and it may sit on a child of the wanted
      // control, which counts too. Wait returns false but marks the step to be run again, so Tick
      // does not take it for a failure.
      if (!focus || !(focus == scale || gtk_widget_is_ancestor(focus, scale))) return driver.Wait();
      return Key(key);
    };
  };
  auto sliderAt = [&](int id, double value) {
    return [&driver, named, id, value](GtkWidget* w) {
      // When the value matches, || stops before Wait, so no repeat is requested and Tick moves on
      // to the next step.
      return gtk_range_get_value(GTK_RANGE(named(w, id))) == value || driver.Wait();
    };
  };
  // Tick moves to the next entry only when one returns true, so the order matters: a key step
  // relies on the click before it for the focus, and a sliderAt step holds back later input until
  // the value has arrived.
  driver.Steps = {
      // The picture built into the module is shown, the web address its tip.
      [&](GtkWidget* w) {
        GtkWidget* frame = named(w, 1007);
        // The picture sits two levels down, frame, box, image, and the box carries the tip. Each
        // lookup passes a null on, so a missing level makes the step fail rather than crash.
        GtkWidget* box = frame ? gtk_bin_get_child(GTK_BIN(frame)) : nullptr;
        GtkWidget* image = box ? gtk_bin_get_child(GTK_BIN(box)) : nullptr;
        const bool shown = image && GTK_IS_IMAGE(image) &&
                           gtk_image_get_storage_type(GTK_IMAGE(image)) == GTK_IMAGE_PIXBUF;
        gchar* tip = box ? gtk_widget_get_tooltip_text(box) : nullptr;
        const bool tipped = tip && std::string(tip) == GOSSAMIRE_WEB_ADDRESS;
        // GTK returns the tip as a copy that the caller must free; g_free accepts null.
        g_free(tip);
        return shown && tipped;
      },
      [&](GtkWidget* w) { return Click(named(w, 1004)); },              // shadows off
      [&](GtkWidget* w) { return Click(named(w, 1005), 0.5, 0.5); },    // focus the count
      keyOnFocused(1005, "End"),                                       // count to 100
      sliderAt(1005, 100),
      // A click at the speed bar's left end moves its slider there; the
      // setting takes the slider's place (10) when the button is let go.
      [&](GtkWidget* w) { return Click(named(w, 1014), 0.0, 0.5); },
      sliderAt(1014, 10),
      keyOnFocused(1014, "Right"),  // and one more: 11
      sliderAt(1014, 11),
      [&](GtkWidget* w) { return Focus(named(w, 1008)) && Key("Down"); },  // one species
      [&](GtkWidget* w) { return Focus(named(w, 1009)) && Key("Down"); },  // the second
      [&](GtkWidget* w) { return Click(named(w, 1)); },  // OK
  };
  // The timer must be set before displayDialog is called, because that call returns only after the
  // dialog has closed; the dialog's own loop then fires Tick every 200 ms.
  g_timeout_add(200, Tick, &driver);

  EXPECT_EQ(displayDialog(0, 0, 7), 1);
  // After the last step Tick asks to be called again, so the timer can still be live here with a
  // pointer to the local driver. It must go before driver leaves scope.
  g_source_remove_by_user_data(&driver);
  EXPECT_EQ(driver.Failure, "");
  EXPECT_FALSE(driver.Cancelled);
  // Shows that every step ran; a dialog that closed early would leave Next short without setting
  // Failure.
  EXPECT_EQ(driver.Next, driver.Steps.size());

  const std::string store = ReadStore();
  // 0x64 is the 100 that the End key gave; 0x0b below is the 11 reached by the click (10) and one
  // Right key.
  EXPECT_NE(store.find("\"MaxBFly\"=dword:00000064"), std::string::npos) << store;
  EXPECT_NE(store.find("\"FlySpeed\"=dword:0000000b"), std::string::npos) << store;
  EXPECT_NE(store.find("\"MixBFly\"=dword:00000001"), std::string::npos) << store;
  EXPECT_NE(store.find("\"Selected BFly\"=\"b-second.bfly\""), std::string::npos) << store;
  EXPECT_NE(store.find("\"WantShadow\"=dword:00000000"), std::string::npos) << store;
  EXPECT_NE(store.find("\"BGType\"=dword:00000002"), std::string::npos) << store;
  EXPECT_NE(store.find("\"BGPath\"=\"" + temp.Folder() + "pics/\""), std::string::npos) << store;
  dlclose(module);
}

TEST_F(GtkDialogTest, EscapeCancelsAndEnterOnTheCheckBoxIsOk) {
  ASSERT_FALSE(SharedXvfbDisplay().empty()) << "Xvfb did not start";
  setenv("DISPLAY", SharedXvfbDisplay().c_str(), 1);
  WriteStore(GossamireStore("\"WantShadow\"=dword:00000001\n\"BFly Path\"=\"" + temp.Folder() +
                            "data/\"\n"));
  // The whole store text is kept, so the Escape row notices a change to any setting, not just to
  // the shadows.
  const std::string before = ReadStore();
  void* module = dlopen(GOSSAMIRE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto displayDialog = reinterpret_cast<DisplayDialogFn>(dlsym(module, "DisplayDialog"));
  ASSERT_NE(displayDialog, nullptr);

  struct Row {
    const char* name;
    const char* key;
    bool saved;
  };
  // Escape has to come first: it leaves the store as it was, so the Enter row starts with shadows
  // on again. The other way round, the saved change would break the comparison with before.
  const Row rows[] = {{"Escape", "Escape", false}, {"Enter", "Return", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Driver driver;
    driver.Abandon = [](GtkWidget* w) { gtk_button_clicked(GTK_BUTTON(FindNamed(w, "control-2"))); };
    const char* key = row.key;
    // The click does two things: it changes a setting, so that saving can be told from cancelling,
    // and it puts the focus on the check box, where Return must act as OK and not toggle the box.
    driver.Steps = {
        [](GtkWidget* w) { return Click(FindNamed(w, "control-1004")); },  // shadows off
        [key](GtkWidget*) { return Key(key); },
    };
    g_timeout_add(200, Tick, &driver);
    // The result is 1 for Escape and Enter alike, so only the store tells the two apart.
    EXPECT_EQ(displayDialog(0, 0, 0), 1);
    g_source_remove_by_user_data(&driver);
    EXPECT_EQ(driver.Failure, "");
    EXPECT_EQ(driver.Next, driver.Steps.size());
    if (row.saved) {
      EXPECT_NE(ReadStore().find("\"WantShadow\"=dword:00000000"), std::string::npos);
    } else {
      EXPECT_EQ(ReadStore(), before);
    }
  }
  dlclose(module);
}

TEST_F(GtkDialogTest, TheFolderButtonTakesTheFolderChosenInTheChooser) {
  ASSERT_FALSE(SharedXvfbDisplay().empty()) << "Xvfb did not start";
  setenv("DISPLAY", SharedXvfbDisplay().c_str(), 1);
  temp.AddFolder("other");
  temp.AddFile("other/b.gif");
  // Written without a closing slash on purpose: the checks at the end expect the slash in both the
  // button's label and the store.
  const std::string other = temp.Folder() + "other";
  WriteStore(GossamireStore("\"BGType\"=dword:00000002\n\"BFly Path\"=\"" + temp.Folder() +
                            "data/\"\n\"BGPath\"=\"" + temp.Folder() + "pics/\"\n"));
  void* module = dlopen(GOSSAMIRE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto displayDialog = reinterpret_cast<DisplayDialogFn>(dlsym(module, "DisplayDialog"));
  ASSERT_NE(displayDialog, nullptr);

  const char chooserTitle[] = "Path To Load Random Background Images From:";
  std::string caption;
  Driver driver;
  // Two windows may be open when a step fails. The chooser is cancelled first, then the settings
  // dialog it was opened from; either may be absent, so each is looked up by title.
  driver.Abandon = [&](GtkWidget*) {
    if (GtkWidget* chooser = WindowTitled(chooserTitle)) {
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    }
    if (GtkWidget* dialog = WindowTitled("3D Gossamire Settings")) {
      gtk_button_clicked(GTK_BUTTON(FindNamed(dialog, "control-2")));
    }
  };
  // Tick passes every step the settings dialog, even while the chooser is open, so the chooser
  // steps ignore their argument and search by title.
  driver.Steps = {
      [](GtkWidget* w) { return Click(FindNamed(w, "control-1017")); },
      [&](GtkWidget*) {
        GtkWidget* chooser = WindowTitled(chooserTitle);
        if (!chooser) return driver.Wait();  // a loaded machine maps it late
        return gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), other.c_str()) != 0;
      },
      [&](GtkWidget*) {
        GtkWidget* chooser = WindowTitled(chooserTitle);
        // No waiting here: the step before has already found the chooser, so its absence now is a
        // real failure.
        if (!chooser) return false;
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        return true;
      },
      [&](GtkWidget* w) {
        // The label belongs to the button, which goes away with the dialog, so it is copied before
        // OK is clicked.
        caption = gtk_button_get_label(GTK_BUTTON(FindNamed(w, "control-1017")));
        return Click(FindNamed(w, "control-1"));
      },
  };
  g_timeout_add(200, Tick, &driver);
  EXPECT_EQ(displayDialog(0, 0, 0), 1);
  g_source_remove_by_user_data(&driver);
  EXPECT_EQ(driver.Failure, "");
  EXPECT_EQ(driver.Next, driver.Steps.size());
  EXPECT_EQ(caption, other + "/");
  EXPECT_NE(ReadStore().find("\"BGPath\"=\"" + other + "/\""), std::string::npos) << ReadStore();
  dlclose(module);
}

}  // namespace

// The module's message boxes on a display: ShowFatalError and a texture
// message come up as modal GTK boxes with their caption and text, close with
// their OK button (pressed with the pointer), and still go to standard error.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "platform/platform.h"
#include "tests/platform/posix/dialogs/gtk_driver.h"
#include "tests/support/xvfb.h"

namespace {
int QuitRequests = 0;
}  // namespace

// The host's quit hook, found by the module at run time.
extern "C" __attribute__((visibility("default"))) void GossamireHostPostQuit(int32_t) {
  ++QuitRequests;
}

namespace {

std::string BoxText(GtkWidget* box) {
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

TEST(MessageBoxOnDisplay, ShowsTheBoxUntilOkIsPressedAndWritesStandardError) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_FALSE(SharedXvfbDisplay().empty()) << "Xvfb did not start";
  setenv("DISPLAY", SharedXvfbDisplay().c_str(), 1);

  struct Row {
    const char* caption;
    const char* text;
    bool fatal;
  };
  const Row rows[] = {
      {"Error!", "No BFly Data Found!", true},
      {"Invalid Image", "Unsupported TGA image type", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    std::string shown;
    Driver driver;
    driver.Title = row.caption;
    driver.Abandon = [](GtkWidget* w) { gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_OK); };
    driver.Steps = {[&](GtkWidget* box) {
      shown = BoxText(box);
      return Click(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK));
    }};
    g_timeout_add(200, Tick, &driver);
    QuitRequests = 0;
    testing::internal::CaptureStderr();
    if (row.fatal) {
      EXPECT_EQ(ShowFatalError(row.text), 0);
    } else {
      PlatformMessageBox(row.text, row.caption);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(row.caption) + ": " + row.text + "\n");
    EXPECT_EQ(driver.Failure, "");
    EXPECT_FALSE(driver.Cancelled);
    EXPECT_EQ(driver.Next, 1u);
    EXPECT_EQ(shown, row.text);
    EXPECT_EQ(QuitRequests, row.fatal ? 1 : 0);
    g_source_remove_by_user_data(&driver);
  }
}

}  // namespace

// The settings dialog's logic through the recording backend: opening,
// scrolling, the lists and their enabling, the folder button, OK and Cancel.
// Each test has its own registry store file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "dialog/settings_dialog.h"
#include "settings/settings.h"
#include "tests/dialog/recording_controls.h"
#include "tests/settings/store_fixture.h"

namespace {

// Builds one store line for a number. The cast to unsigned prints a negative value as its 32-bit
// two's complement, so -3 becomes dword:fffffffd and 42 becomes dword:0000002a. The line carries
// its own newline, so results can be joined with +.
std::string Dword(const char* name, int32_t value) {
  char line[64];
  snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, static_cast<uint32_t>(value));
  return line;
}

// Gives each test a data folder without species files, a picture folder with one image, and zeroed
// Settings. Tests write their store first and open the dialog after it, since opening is what
// reads the values.
class DialogTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    temp.AddFolder("data");
    temp.AddFolder("pics");
    temp.AddFile("pics/a.jpg");
    // Settings is a global that outlives a single test, so values left by an earlier test must not
    // pass for values read from this test's store.
    std::memset(&Settings, 0, sizeof Settings);
  }

  // Both folders end in a separator, the form in which the tests later expect BGPath and the
  // folder button's text.
  std::string DataFolder() const { return temp.Folder() + "data/"; }
  std::string PictureFolder() const { return temp.Folder() + "pics/"; }

  // A store with the data and picture folders of this test and the lines given.
  void Store(const std::string& lines) {
    // The two folder lines come first and the test's own lines follow. Table tests call this once
    // per row, so each row starts from its own store text.
    WriteStore(GossamireStore("\"BFly Path\"=\"" + DataFolder() + "\"\n\"BGPath\"=\"" +
                              PictureFolder() + "\"\n" + lines));
  }

  // For tests that work a single dialog. Table tests make a fresh one per row instead, so that
  // positions, selections and Ended don't carry over from row to row.
  RecordingControls dialog;
};

// Opens a new dialog on each row's store and compares the controls and Settings with it. The row
// without lines of its own shows the defaults: 10, 70, 75, shadows on and the first entry of both
// lists.
TEST_F(DialogTest, OpeningFillsEveryControlFromTheStore) {
  struct Row {
    const char* name;
    std::string lines;
    int maxBFly, bflySize, flySpeed;
    bool shadow;
    int mixSelection, backdropSelection;
    bool speciesEnabled, folderEnabled;
  };
  // The species list is enabled only in the row with mix mode 1, and the folder button only in the
  // row with backdrop 2. Wallpaper, backdrop 1, leaves the button disabled.
  const Row rows[] = {
      {"defaults", "", 10, 70, 75, true, 0, 0, false, false},
      {"stored values, one species, random picture",
       Dword("MaxBFly", 42) + Dword("BFlySize", 3) + Dword("FlySpeed", 12) +
           Dword("WantShadow", 0) + Dword("MixBFly", 1) + Dword("BGType", 2),
       42, 3, 12, false, 1, 2, true, true},
      {"wallpaper", Dword("BGType", 1), 10, 70, 75, true, 0, 1, false, false},
      {"negative mix mode is raised to 0", Dword("MixBFly", -3), 10, 70, 75, true, 0, 0, false,
       false},
      {"values outside the ranges are shown as stored",
       Dword("MaxBFly", 200) + Dword("BFlySize", -5) + Dword("FlySpeed", 1), 200, -5, 1, true, 0,
       0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store(row.lines);
    RecordingControls fresh;
    EXPECT_EQ(fresh.Open(), 1);

    // The ranges are the same for every row: 5 to 100 for the count, 0 to 100 for the size and 10
    // to 100 for the speed. Stored values don't widen them.
    EXPECT_EQ(fresh.Scrolls[IdCountScroll].Minimum, 5);
    EXPECT_EQ(fresh.Scrolls[IdCountScroll].Maximum, 100);
    EXPECT_EQ(fresh.Scrolls[IdSizeScroll].Minimum, 0);
    EXPECT_EQ(fresh.Scrolls[IdSizeScroll].Maximum, 100);
    EXPECT_EQ(fresh.Scrolls[IdSpeedScroll].Minimum, 10);
    EXPECT_EQ(fresh.Scrolls[IdSpeedScroll].Maximum, 100);
    // Opening doesn't clamp. A stored count of 200 is shown as 200 although the bar ends at 100,
    // and Settings keeps 200 too; the first handled scroll request brings it into range.
    EXPECT_EQ(fresh.Scrolls[IdCountScroll].Position, row.maxBFly);
    EXPECT_EQ(fresh.Scrolls[IdSizeScroll].Position, row.bflySize);
    EXPECT_EQ(fresh.Scrolls[IdSpeedScroll].Position, row.flySpeed);
    EXPECT_EQ(Settings.MaxBFly, row.maxBFly);
    EXPECT_EQ(Settings.BFlySize, row.bflySize);
    EXPECT_EQ(Settings.FlySpeed, row.flySpeed);
    EXPECT_EQ(fresh.Checks[IdShadowCheck], row.shadow);

    EXPECT_EQ(fresh.Lists[IdMixList],
              (std::vector<std::string>{"Random Butterflies", "One Specific Butterfly"}));
    EXPECT_EQ(fresh.Lists[IdBackdropList],
              (std::vector<std::string>{"Grab Current Screen", "Use My Wallpaper",
                                        "Load Random Image"}));
    EXPECT_EQ(fresh.ListSelection(IdMixList), row.mixSelection);
    EXPECT_EQ(fresh.ListSelection(IdBackdropList), row.backdropSelection);
    // Unlike the bars, the mix mode is corrected on opening, and in the field itself, not just in
    // the list: a stored -3 gives selection 0 and MixBFly 0.
    EXPECT_EQ(Settings.MixBFly, row.mixSelection);
    EXPECT_EQ(fresh.IsEnabled(IdSpeciesList), row.speciesEnabled);
    EXPECT_EQ(fresh.IsEnabled(IdFolderButton), row.folderEnabled);
    // The button shows the picture folder even in the rows where it is disabled.
    EXPECT_EQ(fresh.Texts[IdFolderButton], PictureFolder());
    EXPECT_FALSE(fresh.Ended);
  }
}

// Sends each row's requests through the dialog procedure to one bar and checks the setting, the
// bar's position and the last result. The ranges are those set on opening.
TEST_F(DialogTest, ScrollRequestsMoveTheSettingWithinItsRange) {
  struct Row {
    const char* name;
    int bar;
    int32_t start;
    std::vector<std::pair<uint32_t, uint32_t>> requests;  // code, thumb position
    int32_t expected;
    bool lastHandledAsIgnored;  // the procedure returned true for the last request
  };
  // A line step is 1 and a page step 10, and the result is then clamped: 97 + 10 = 107 gives 100,
  // and 12 - 10 = 2 gives 10 on the speed bar. A request that moves nothing still clamps, so code
  // 9 turns 200 into 100. A stored -40 with one line right is -39 and becomes 0. At INT32_MAX a
  // page right has to stop at 100, where a plain 32-bit addition would overflow.
  const Row rows[] = {
      {"page right near the top stops at 100", IdCountScroll, 97, {{ScrollPageRight, 0}}, 100,
       false},
      {"line right at 100 stays", IdCountScroll, 97, {{ScrollPageRight, 0}, {ScrollLineRight, 0}},
       100, false},
      {"page left from 3 stops at 0", IdSizeScroll, 3, {{ScrollPageLeft, 0}}, 0, false},
      {"page left from 12 stops at 10", IdSpeedScroll, 12, {{ScrollPageLeft, 0}}, 10, false},
      {"line left at the count's minimum stays", IdCountScroll, 5, {{ScrollLineLeft, 0}}, 5, false},
      {"line steps", IdSizeScroll, 50, {{ScrollLineLeft, 0}, {ScrollLineLeft, 0}, {ScrollLineRight, 0}},
       49, false},
      {"page steps", IdSpeedScroll, 50, {{ScrollPageRight, 0}, {ScrollPageRight, 0}, {ScrollPageLeft, 0}},
       60, false},
      {"Home on the count", IdCountScroll, 50, {{ScrollLeft, 0}}, 5, false},
      {"Home on the size", IdSizeScroll, 50, {{ScrollLeft, 0}}, 0, false},
      {"Home on the speed", IdSpeedScroll, 50, {{ScrollLeft, 0}}, 10, false},
      {"End on the count", IdCountScroll, 50, {{ScrollRight, 0}}, 100, false},
      {"End on the size", IdSizeScroll, 50, {{ScrollRight, 0}}, 100, false},
      {"End on the speed", IdSpeedScroll, 50, {{ScrollRight, 0}}, 100, false},
      {"thumb released", IdSizeScroll, 50, {{ScrollThumbPosition, 64}}, 64, false},
      {"thumb released below the minimum", IdSpeedScroll, 50, {{ScrollThumbPosition, 3}}, 10, false},
      {"end of scrolling is ignored", IdSizeScroll, 50, {{ScrollEnd, 0}}, 50, true},
      {"an unknown request clamps a stored value", IdCountScroll, 200, {{9, 0}}, 100, false},
      {"the first use brings a low value into range", IdSizeScroll, -40, {{ScrollLineRight, 0}}, 0,
       false},
      {"a huge stored value does not wrap", IdCountScroll, INT32_MAX, {{ScrollPageRight, 0}}, 100,
       false},
      {"a hugely negative value does not wrap", IdSpeedScroll, INT32_MIN, {{ScrollPageLeft, 0}}, 10,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the bar under test gets a stored value; the other two open with their defaults.
    const char* name = row.bar == IdCountScroll ? "MaxBFly"
                       : row.bar == IdSizeScroll ? "BFlySize"
                                                 : "FlySpeed";
    Store(Dword(name, row.start));
    RecordingControls fresh;
    fresh.Open();
    // Starts at a value that neither outcome gives, 0 for a handled request and 1 for an ignored
    // one. The loop keeps just the result of the last request.
    intptr_t handled = -1;
    for (const auto& [code, thumb] : row.requests) handled = fresh.Scroll(row.bar, code, thumb);
    const int32_t value = row.bar == IdCountScroll ? Settings.MaxBFly
                          : row.bar == IdSizeScroll ? Settings.BFlySize
                                                    : Settings.FlySpeed;
    EXPECT_EQ(value, row.expected);
    // The bar has to follow the setting. After an ignored request both still hold the value from
    // opening.
    EXPECT_EQ(fresh.Scrolls[row.bar].Position, row.expected);
    EXPECT_EQ(handled, row.lastHandledAsIgnored ? 1 : 0);
  }
}

// Covers the whole course of a drag: tracking messages, the release that applies the position, and
// the closing end-of-scroll message, which must not disturb the released value.
TEST_F(DialogTest, DraggingTheThumbChangesNothingUntilItIsReleased) {
  Store(Dword("MaxBFly", 10));
  dialog.Open();
  // Opening sets the position itself, so the count is taken afterwards as a baseline. Comparing
  // positions alone would miss a call that sets the same position again during the drag.
  const int setsAfterOpening = dialog.Scrolls[IdCountScroll].PositionSets;
  for (uint32_t thumb : {20u, 30u, 40u}) {
    SCOPED_TRACE(thumb);
    EXPECT_EQ(dialog.Scroll(IdCountScroll, ScrollThumbTrack, thumb), 1);
    EXPECT_EQ(Settings.MaxBFly, 10);
  }
  EXPECT_EQ(dialog.Scrolls[IdCountScroll].PositionSets, setsAfterOpening);
  EXPECT_EQ(dialog.Scroll(IdCountScroll, ScrollThumbPosition, 40), 0);
  EXPECT_EQ(Settings.MaxBFly, 40);
  EXPECT_EQ(dialog.Scroll(IdCountScroll, ScrollEnd), 1);
  EXPECT_EQ(Settings.MaxBFly, 40);
  EXPECT_EQ(dialog.Scrolls[IdCountScroll].Position, 40);
}

// A scroll message is matched to a setting by its control. Page right would move a bar by 10, so a
// message taken for the wrong bar would show as 20, 30 or 40 below.
TEST_F(DialogTest, ScrollMessagesFromOtherControlsAreNotHandled) {
  Store(Dword("MaxBFly", 10) + Dword("BFlySize", 20) + Dword("FlySpeed", 30));
  dialog.Open();
  for (int id : {int{IdShadowCheck}, int{IdMixList}, int{IdPicture}, 0, 99999}) {
    SCOPED_TRACE(id);
    // The result 0 means not handled here, in contrast to the 1 that an ignored request on a real
    // bar returns.
    EXPECT_EQ(dialog.Scroll(id, ScrollPageRight), 0);
  }
  EXPECT_EQ(Settings.MaxBFly, 10);
  EXPECT_EQ(Settings.BFlySize, 20);
  EXPECT_EQ(Settings.FlySpeed, 30);
}

// Calls the shared step directly, without a store or an open dialog, with the range 20 to 80 and a
// control number that no dialog control needs to have.
TEST(UpdateScrollSettingTest, AppliesOneRequestToAnyValue) {
  struct Row {
    int32_t value;
    uint32_t request;
    int result;
    int32_t expected;
  };
  // The low 16 bits of a request are its code and the high 16 bits the thumb position, so 77u <<
  // 16 with the thumb code sets 77. Line right with 3 in the high bits still moves by one, to 51.
  // 0xFFFF is no known code: it adds nothing, but 90 is clamped to 80.
  const Row rows[] = {
      {50, ScrollLineLeft, 0, 49},       {50, ScrollLineRight, 0, 51},
      {50, ScrollPageLeft, 0, 40},       {50, ScrollPageRight, 0, 60},
      {50, 77u << 16 | ScrollThumbPosition, 0, 77},
      {50, 77u << 16 | ScrollThumbTrack, 1, 50},
      {50, ScrollLeft, 0, 20},           {50, ScrollRight, 0, 80},
      {50, ScrollEnd, 1, 50},            {90, 0xFFFF, 0, 80},
      {21, ScrollLineLeft, 0, 20},       {79, ScrollPageRight, 0, 80},
      {50, 3u << 16 | ScrollLineRight, 0, 51},  // high bits mean nothing here
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.value << " request " << std::hex << row.request);
    RecordingControls controls;
    int32_t value = row.value;
    // The value is changed in place through its reference, while the return value tells only
    // whether the request was taken (0) or ignored (1).
    EXPECT_EQ(UpdateScrollSetting(value, 20, 80, row.request, 1234, controls), row.result);
    EXPECT_EQ(value, row.expected);
    if (row.result == 0) {
      EXPECT_EQ(controls.Scrolls[1234].Position, row.expected);
    } else {
      // An ignored request must not touch the control at all, so no entry for it may exist.
      // Looking with count keeps the check itself from creating one.
      EXPECT_EQ(controls.Scrolls.count(1234), 0u);
    }
  }
}

// Chooses entries in one dialog and checks that the index lands in the list's field, and that only
// mix 1 enables the species list and only backdrop 2 the folder button.
TEST_F(DialogTest, ListsSetTheirFieldsAndEnableTheirControls) {
  struct Row {
    const char* name;
    int list;
    int index;
    int32_t mix, backdrop;
    bool speciesEnabled, folderEnabled;
  };
  const Row rows[] = {
      {"one specific butterfly", IdMixList, 1, 1, 0, true, false},
      {"random butterflies", IdMixList, 0, 0, 0, false, false},
      {"random image", IdBackdropList, 2, 0, 2, false, true},
      {"wallpaper", IdBackdropList, 1, 0, 1, false, false},
      {"screen grab", IdBackdropList, 0, 0, 0, false, false},
  };
  Store("");
  dialog.Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Puts the other list back to its first entry, so that a row doesn't depend on the one before:
    // the random image row expects mix 0 although an earlier row set it to 1.
    if (row.list == IdMixList) dialog.Choose(IdBackdropList, 0);
    if (row.list == IdBackdropList) dialog.Choose(IdMixList, 0);
    EXPECT_EQ(dialog.Choose(row.list, row.index), 1);
    EXPECT_EQ(Settings.MixBFly, row.mix);
    EXPECT_EQ(Settings.BGType, row.backdrop);
    EXPECT_EQ(dialog.IsEnabled(IdSpeciesList), row.speciesEnabled);
    EXPECT_EQ(dialog.IsEnabled(IdFolderButton), row.folderEnabled);
  }
  // Any notification of a list is taken alike.
  dialog.Selections[IdMixList] = 1;
  // The last row left MixBFly at 0, so the 1 checked next can only come from this notification
  // reading the list's selection.
  dialog.Command(IdMixList, 7);
  EXPECT_EQ(Settings.MixBFly, 1);
  EXPECT_TRUE(dialog.IsEnabled(IdSpeciesList));
}

// A selection of -1 is not an index to store: BGType stays 1 instead of becoming -1, and the
// folder button stays disabled to match it.
TEST_F(DialogTest, AListWithoutSelectionKeepsItsField) {
  Store(Dword("BGType", 1));
  dialog.Open();
  dialog.Selections[IdBackdropList] = -1;
  dialog.Command(IdBackdropList);
  EXPECT_EQ(Settings.BGType, 1);
  EXPECT_FALSE(dialog.IsEnabled(IdFolderButton));
}

// Toggles twice, so that both directions are seen and the second returns to the stored state.
TEST_F(DialogTest, TheCheckBoxTogglesShadows) {
  Store(Dword("WantShadow", 1));
  dialog.Open();
  EXPECT_EQ(dialog.ToggleCheck(IdShadowCheck), 1);
  EXPECT_FALSE(Settings.WantShadow);
  dialog.ToggleCheck(IdShadowCheck);
  EXPECT_TRUE(Settings.WantShadow);
}

// The chosen folder is stored ending in a separator, which is added only when absent. A cancelled
// browse or a folder too long for the added separator leaves the old path.
TEST_F(DialogTest, TheFolderButtonTakesTheChosenFolderWithOneSeparator) {
  struct Row {
    const char* name;
    std::optional<std::string> chosen;  // none: the browser was cancelled
    std::string expected;               // "": BGPath unchanged
  };
  // Probes the length limit. A slash and 258 letters are 259 characters, and one more for the
  // separator doesn't fit. A slash and 257 letters are 258, and with the separator the 259
  // characters are still taken.
  const std::string longest(258, 'p');
  const Row rows[] = {
      {"separator added", std::string("/media/Pictures"), "/media/Pictures/"},
      {"root kept as it is", std::string("/"), "/"},
      {"separator already there", std::string("/media/Holiday/"), "/media/Holiday/"},
      {"cancelled", std::nullopt, ""},
      {"no room for the separator", "/" + longest, ""},
      {"just room for the separator", "/" + longest.substr(1), "/" + longest.substr(1) + "/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store(Dword("BGType", 2));
    RecordingControls fresh;
    fresh.Open();
    // Must be set before the command, because the recording backend hands it out as the browser's
    // answer while the command runs.
    fresh.FolderAnswer = row.chosen;
    EXPECT_EQ(fresh.Command(IdFolderButton), 1);
    EXPECT_EQ(fresh.BrowseCount, 1);
    // An empty expectation stands for the folder from the store, so the cancelled and overlong
    // rows check that both BGPath and the button's text are still the old ones.
    const std::string expected = row.expected.empty() ? PictureFolder() : row.expected;
    EXPECT_EQ(std::string(Settings.BGPath), expected);
    EXPECT_EQ(fresh.Texts[IdFolderButton], expected);
  }
}

// Every command returns 1, even the unknown 4242, and none of these ends the dialog. The picture
// opens the web page just as the web button does, hence two openings.
TEST_F(DialogTest, ShellButtonsOpenTheirPagesAndOtherCommandsDoNothing) {
  Store("");
  dialog.Open();
  EXPECT_EQ(dialog.Command(IdHelp), 1);
  EXPECT_EQ(dialog.Command(IdWebButton), 1);
  EXPECT_EQ(dialog.Command(IdPicture), 1);
  EXPECT_EQ(dialog.Command(4242), 1);
  EXPECT_EQ(dialog.HelpOpened, 1);
  EXPECT_EQ(dialog.WebOpened, 2);
  EXPECT_FALSE(dialog.Ended);
  EXPECT_EQ(SettingsDialogProc(dialog, 0x000F, 0, 0), 0);  // a paint message
  EXPECT_EQ(SettingsDialogProc(dialog, 0x0115, 0, IdCountScroll), 0);  // a vertical scroll
}

// Cancel has to undo a change in two places: the store file must be unchanged, and Settings must
// hold what it held before the dialog opened, not what opening loaded.
TEST_F(DialogTest, CancelWritesNothingAfterAnyChange) {
  using Change = std::function<void(RecordingControls&)>;
  struct Row {
    const char* name;
    Change change;
  };
  const Row rows[] = {
      {"no change", [](RecordingControls&) {}},
      {"count bar", [](RecordingControls& d) { d.Scroll(IdCountScroll, ScrollPageRight); }},
      {"size bar", [](RecordingControls& d) { d.Scroll(IdSizeScroll, ScrollLeft); }},
      {"speed bar", [](RecordingControls& d) { d.Scroll(IdSpeedScroll, ScrollThumbPosition, 99); }},
      {"check box", [](RecordingControls& d) { d.ToggleCheck(IdShadowCheck); }},
      {"mix list", [](RecordingControls& d) { d.Choose(IdMixList, 1); }},
      {"backdrop list", [](RecordingControls& d) { d.Choose(IdBackdropList, 2); }},
      {"folder",
       [](RecordingControls& d) {
         d.FolderAnswer = "/elsewhere";
         d.Command(IdFolderButton);
       }},
      {"everything",
       [](RecordingControls& d) {
         d.Scroll(IdCountScroll, ScrollRight);
         d.Scroll(IdSizeScroll, ScrollRight);
         d.Scroll(IdSpeedScroll, ScrollLeft);
         d.ToggleCheck(IdShadowCheck);
         d.Choose(IdMixList, 1);
         d.Choose(IdSpeciesList, 0);
         d.Choose(IdBackdropList, 2);
         d.FolderAnswer = "/elsewhere";
         d.Command(IdFolderButton);
         d.Command(IdHelp);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store(Dword("MaxBFly", 20) + Dword("BFlySize", 50) + Dword("FlySpeed", 40) +
          Dword("BGType", 1) + "\"Selected BFly\"=\"Kept.bfly\"\n");
    // The text is taken after writing and before opening, so a save at any moment of the dialog's
    // life would show in the comparison.
    const std::string before = ReadStore();
    // What a saver running in the same process holds.
    std::memset(&Settings, 0, sizeof Settings);
    // These values differ from the store's on purpose: 33 against 20 for the count, and other
    // names for the folder and species. Leaving the loaded values in Settings would therefore be
    // noticed.
    Settings.MaxBFly = 33;
    Settings.WantShadow = true;
    Settings.BGType = 1;
    std::strcpy(Settings.BGPath, "/running/");
    std::strcpy(Settings.SelectedBFly, "Running.bfly");
    RecordingControls fresh;
    fresh.Open();
    row.change(fresh);
    EXPECT_EQ(fresh.Command(IdCancel), 1);
    // Stops the test if the dialog didn't end, since the next line reads the value held in Ended.
    ASSERT_TRUE(fresh.Ended);
    EXPECT_EQ(*fresh.Ended, 1);
    EXPECT_EQ(ReadStore(), before);
    EXPECT_EQ(Settings.MaxBFly, 33);
    EXPECT_TRUE(Settings.WantShadow);
    EXPECT_EQ(Settings.BGType, 1);
    // The mix mode and size were zero before opening, and the size has to return to 0 even though
    // the store holds 50.
    EXPECT_EQ(Settings.MixBFly, 0);
    EXPECT_EQ(Settings.BFlySize, 0);
    EXPECT_STREQ(Settings.BGPath, "/running/");
    EXPECT_STREQ(Settings.SelectedBFly, "Running.bfly");
  }
}

// Changes every kind of control, presses OK and reads the store back, so the check covers saving
// and loading together.
TEST_F(DialogTest, OkSavesEveryChange) {
  Store(Dword("MaxBFly", 20) + Dword("BFlySize", 50) + Dword("FlySpeed", 40) +
        Dword("WantShadow", 1) + Dword("MixBFly", 0) + Dword("BGType", 1) +
        "\"Selected BFly\"=\"Kept.bfly\"\n");
  dialog.Open();
  dialog.Scroll(IdCountScroll, ScrollPageRight);
  dialog.Scroll(IdSizeScroll, ScrollLineLeft);
  dialog.Scroll(IdSpeedScroll, ScrollThumbTrack, 90);
  dialog.Scroll(IdSpeedScroll, ScrollThumbPosition, 90);
  dialog.ToggleCheck(IdShadowCheck);
  dialog.Choose(IdMixList, 1);
  dialog.Choose(IdBackdropList, 2);
  temp.AddFolder("other");
  temp.AddFile("other/b.gif");
  // Given without a final separator; the saved path is expected to have one.
  dialog.FolderAnswer = temp.Folder() + "other";
  dialog.Command(IdFolderButton);
  EXPECT_EQ(dialog.Command(IdOk), 1);
  ASSERT_TRUE(dialog.Ended);
  EXPECT_EQ(*dialog.Ended, 1);

  // Clears the values the dialog left in memory, so that everything checked below must come from
  // the store file.
  std::memset(&Settings, 0, sizeof Settings);
  LoadSettings();
  // The count is 20 plus a page of 10, the size 50 minus one line, and the speed the position at
  // which the thumb was released.
  EXPECT_EQ(Settings.MaxBFly, 30);
  EXPECT_EQ(Settings.BFlySize, 49);
  EXPECT_EQ(Settings.FlySpeed, 90);
  EXPECT_FALSE(Settings.WantShadow);
  EXPECT_EQ(Settings.MixBFly, 1);
  EXPECT_EQ(Settings.BGType, 2);
  EXPECT_EQ(std::string(Settings.BGPath), temp.Folder() + "other/");
  // No species could be chosen, as the data folder has no species files, so the stored name has to
  // survive the save.
  EXPECT_STREQ(Settings.SelectedBFly, "Kept.bfly");
}

// With no entry selected, OK has no species name to take from the list. It must keep the stored
// one instead of clearing it.
TEST_F(DialogTest, AnEmptyDataFolderGivesAnEmptyListAndOkKeepsTheSelectedSpecies) {
  Store(Dword("MixBFly", 1) + "\"Selected BFly\"=\"Monarch.bfly\"\n");
  dialog.Open();
  EXPECT_TRUE(dialog.Lists[IdSpeciesList].empty());
  EXPECT_EQ(dialog.ListSelection(IdSpeciesList), -1);
  // Enabling depends on the mix mode alone, not on whether the list has entries.
  EXPECT_TRUE(dialog.IsEnabled(IdSpeciesList));
  dialog.Command(IdOk);
  std::memset(&Settings, 0, sizeof Settings);
  LoadSettings();
  EXPECT_STREQ(Settings.SelectedBFly, "Monarch.bfly");
  EXPECT_EQ(Settings.MixBFly, 1);
}

}  // namespace

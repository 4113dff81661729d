// The species list of the settings dialog, from data files in the test's own
// data folder: names in listing order, the stored species selected, what OK
// and Cancel store, and folders without valid data.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/dialog/recording_controls.h"
#include "tests/settings/store_fixture.h"
#include "tools/bflywrite/bfly_writer.h"

namespace {
int QuitRequests = 0;

// A data file that vanishes while the dialog scans: the file whose path ends
// in VanishingName is removed just before its VanishAtOpen-th opening.
std::string VanishingName;
int VanishAtOpen = 0;
int VanishingOpens = 0;

bool EndsWith(const char* path, const std::string& tail) {
  const size_t length = std::strlen(path);
  return !tail.empty() && length >= tail.size() &&
         std::strcmp(path + length - tail.size(), tail.c_str()) == 0;
}

int RealOpen(const char* path, int flags, mode_t mode) {
  using Open = int (*)(const char*, int, ...);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  return real(path, flags, mode);
}
}  // namespace

// Takes the place of the C library's open for the module's code in this
// program (data files are opened through it) and forwards every call to it.
extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (EndsWith(path, VanishingName) && ++VanishingOpens == VanishAtOpen) unlink(path);
  return RealOpen(path, flags, mode);
}

// The host's quit hook: a fatal message would ask for it.
extern "C" __attribute__((visibility("default"))) void GossamireHostPostQuit(int32_t) {
  ++QuitRequests;
}

namespace {

class DialogSpeciesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    temp.AddFolder("data");
    temp.AddFolder("empty");
    temp.AddFolder("invalid");
    temp.AddFile("invalid/broken.bfly", "not a butterfly");
    // Listed in byte order: a-one, b-two, c-three.
    WriteSpecies("data/b-two.bfly", "Swallowtail");
    WriteSpecies("data/a-one.bfly", "Monarch");
    WriteSpecies("data/c-three.bfly", "Peacock");
    temp.AddFile("data/broken.bfly", "BFLY but not one");
    temp.AddFile("data/notes.txt", "x");
    std::memset(&Settings, 0, sizeof Settings);
    QuitRequests = 0;
  }

  void WriteSpecies(const std::string& name, const std::string& displayName) {
    BflyWriteSpec layout;
    layout.Name = displayName;
    layout.Entries = {{BflyKindModel, 0, {1, 2, 3, 4}}, {BflyKindTexture, 0, {5, 6}}};
    std::string error;
    ASSERT_TRUE(WriteBflyFile((temp.Path() / name).string(), layout, &error)) << error;
  }

  void Store(const std::string& folder, const std::string& selected) {
    WriteStore(GossamireStore("\"MixBFly\"=dword:00000001\n\"BFly Path\"=\"" + temp.Folder() +
                              folder + "/\"\n\"Selected BFly\"=\"" + selected + "\"\n"));
  }

  std::string StoredSelection() {
    std::memset(&Settings, 0, sizeof Settings);
    LoadSettings();
    return Settings.SelectedBFly;
  }
};

TEST_F(DialogSpeciesTest, ListsTheValidSpeciesAndSelectsTheStoredOne) {
  struct Row {
    const char* name;
    const char* stored;
    int selected;
    int chosen;  // -1: OK with the list as it opened
    const char* saved;
  };
  const Row rows[] = {
      {"stored species found", "b-two.bfly", 1, -1, "b-two.bfly"},
      {"unknown species opens on the first", "gone.bfly", 0, -1, "a-one.bfly"},
      {"names compare with case", "B-TWO.bfly", 0, -1, "a-one.bfly"},
      {"another species chosen", "a-one.bfly", 0, 2, "c-three.bfly"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store("data", row.stored);
    RecordingControls dialog;
    dialog.Open();
    EXPECT_EQ(dialog.Lists[IdSpeciesList],
              (std::vector<std::string>{"Monarch", "Swallowtail", "Peacock"}));
    EXPECT_EQ(dialog.ListSelection(IdSpeciesList), row.selected);
    EXPECT_EQ(Settings.ListIndex, row.selected);
    if (row.chosen >= 0) dialog.Choose(IdSpeciesList, row.chosen);
    dialog.Command(IdOk);
    EXPECT_EQ(StoredSelection(), row.saved);
  }
  EXPECT_EQ(QuitRequests, 0);
}

TEST_F(DialogSpeciesTest, CancelKeepsTheStoredSpeciesAndReleasesTheList) {
  Store("data", "gone.bfly");
  RecordingControls dialog;
  dialog.Open();
  dialog.Choose(IdSpeciesList, 2);
  dialog.Command(IdCancel);
  EXPECT_EQ(StoredSelection(), "gone.bfly");
  // A second opening lists afresh.
  RecordingControls again;
  again.Open();
  EXPECT_EQ(again.Lists[IdSpeciesList].size(), 3u);
  again.Command(IdCancel);
}

TEST_F(DialogSpeciesTest, AFolderWithoutValidDataGivesAnEmptyListWithoutMessage) {
  for (const char* folder : {"empty", "invalid", "missing"}) {
    SCOPED_TRACE(folder);
    Store(folder, "Kept.bfly");
    RecordingControls dialog;
    testing::internal::CaptureStderr();
    dialog.Open();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(dialog.Lists[IdSpeciesList].empty());
    EXPECT_EQ(dialog.ListSelection(IdSpeciesList), -1);
    dialog.Command(IdOk);
    EXPECT_EQ(StoredSelection(), "Kept.bfly");
  }
  EXPECT_EQ(QuitRequests, 0);
}

// Files can change or vanish while the dialog scans the folder (between the
// counting, the listing and the reading of the names). The dialog shows no
// message and asks nobody to quit: such a file is left out of the list.
TEST_F(DialogSpeciesTest, AFileVanishingDuringTheScanIsLeftOutWithoutMessage) {
  temp.AddFolder("one");
  WriteSpecies("one/only.bfly", "Brimstone");
  struct Row {
    const char* folder;
    const char* file;
    int vanishAt;  // the file's opening before which it is removed
    std::vector<std::string> listed;  // once it is gone
    std::vector<std::string> whole;   // while it is there
  };
  const Row rows[] = {
      {"data", "b-two.bfly", 1, {"Monarch", "Peacock"}, {}},
      {"data", "b-two.bfly", 2, {"Monarch", "Peacock"}, {}},
      {"data", "b-two.bfly", 3, {"Monarch", "Peacock"}, {}},
      {"data", "b-two.bfly", 4, {}, {"Monarch", "Swallowtail", "Peacock"}},
      {"one", "only.bfly", 1, {}, {}},
      {"one", "only.bfly", 2, {}, {}},
      {"one", "only.bfly", 3, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.file << " gone at opening " << row.vanishAt);
    WriteSpecies("one/only.bfly", "Brimstone");
    WriteSpecies("data/b-two.bfly", "Swallowtail");
    Store(row.folder, "a-one.bfly");
    QuitRequests = 0;
    VanishingName = std::string("/") + row.file;
    VanishingOpens = 0;
    VanishAtOpen = row.vanishAt;
    RecordingControls dialog;
    testing::internal::CaptureStderr();
    dialog.Open();
    const std::string messages = testing::internal::GetCapturedStderr();
    VanishingName.clear();
    EXPECT_EQ(messages, "");
    EXPECT_EQ(QuitRequests, 0);
    // The scan opens every valid file three times (count, listing, name);
    // a file due to vanish later stays whole and listed.
    const bool gone = VanishingOpens >= row.vanishAt;
    EXPECT_EQ(gone, row.vanishAt <= 3);
    EXPECT_EQ(dialog.Lists[IdSpeciesList], gone ? row.listed : row.whole);
    dialog.Command(IdCancel);
  }
}

}  // namespace

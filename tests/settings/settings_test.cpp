/*
 * Checks how settings are loaded from and saved to a text store in the REGEDIT4 format. The tests
 * write store text, call LoadSettings or SaveSettings, and compare the global Settings or the
 * resulting file text. Settings, the current directory and the environment are shared by the whole
 * process, so the fixture sets them up again before each test. SettingsKey must be null after a
 * load or save, which shows that the key was closed again.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host_contract.h"
#include "platform/platform.h"
#include "platform/posix/system/user_folders.h"
#include "settings/settings_key.h"
#include "tests/settings/store_fixture.h"

namespace {

class SettingsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // No system wallpapers: the default picture folder depends on the test
    // alone (the fixture puts the variable back).
    setenv("XDG_DATA_DIRS", (temp.Path() / "no-data").c_str(), 1);
    root = temp.Path().string();
    temp.AddFolder("start");
    temp.AddFolder("data");
    temp.AddFolder("pics");
    // The picture folders differ in what background type 2 can use: this one has PNG files only,
    // while pics-bmp also holds one BMP. The folder pics stays empty, and still counts as a usable
    // path.
    temp.AddFolder("pics-png");
    temp.AddFile("pics-png/a.png");
    temp.AddFile("pics-png/b.PNG");
    temp.AddFolder("pics-bmp");
    temp.AddFile("pics-bmp/ONE.BMP");
    temp.AddFile("pics-bmp/two.png");
    // A load whose picture folder is unusable falls back to the current directory, so that
    // directory must be known for the rows that expect "$T/start".
    ASSERT_EQ(chdir((root + "/start").c_str()), 0);
    std::memset(&Settings, 0, sizeof Settings);
  }

  // Replaces $T by the temporary folder.
  std::string Expand(const std::string& text) const {
    std::string out = text;
    for (size_t at = out.find("$T"); at != std::string::npos; at = out.find("$T", at)) {
      out.replace(at, 2, root);
    }
    return out;
  }

  std::string root;
};

// One load: the store text and the pictures folder go in, and the remaining fields are what
// Settings must hold afterwards. The texts are plain pointers, so the strings behind them must
// outlive the table.
struct LoadRow {
  const char* name;
  const char* lines;  // value lines of the Gossamire key; nullptr: no store file
  bool picturesFolder;  // whether ~/Pictures exists (holding a picture)
  int32_t bflySize, maxBFly, mixBFly;
  bool wantShadow;
  int32_t flySpeed;
  float speedFactor;
  const char* bflyPath;  // "$DATA": the default data folder
  const char* selected;
  int32_t bgType;
  const char* bgPath;  // "$PICS": ~/Pictures/; "$SHIPPED": the shipped pictures
};

// With its terminating zero this fills a 260-byte buffer exactly. The next string is one byte
// longer and must be refused whole, not cut.
const std::string Long259(259, 'n');
const std::string Long260(260, 'n');

TEST_F(SettingsTest, LoadsStoredValuesDefaultsAndFallbacks) {
  const std::string withLong259 = "\"Selected BFly\"=\"" + Long259 + "\"\n";
  const std::string withLong260 = "\"Selected BFly\"=\"" + Long260 + "\"\n";
  // The slash and 258 letters make 259 bytes, which can be read but leave no room for the
  // separator that loading appends. The default folder is expected in its place.
  const std::string fullBFlyPath = "\"BFly Path\"=\"/" + std::string(258, 'd') + "\"\n";
  // The store's numbers are hexadecimal: 37 is 55, 2a is 42 and 21 is 33, which makes a speed
  // factor of 0.33. Loading applies no limits, so ffffffff arrives as -1 and 3e8 as 1000, a factor
  // of 10. A hex list has its low byte first, so 2a,00,00,00 is 42 as well. When only the picture
  // type is unsuitable the path stays and type 2 becomes 1; when the folder is missing the path
  // changes too, and gets no closing separator.
  const LoadRow rows[] = {
      {"no store file", nullptr, true, 70, 10, 0, true, 75, 0.75f, "$DATA", "GOT-F.bfly", 0,
       "$PICS"},
      {"no key and no pictures folder", "", false, 70, 10, 0, true, 75, 0.75f, "$DATA",
       "GOT-F.bfly", 0, "$SHIPPED"},
      {"every value stored",
       "\"BFlySize\"=dword:00000037\n\"MaxBFly\"=dword:0000002a\n\"MixBFly\"=dword:00000001\n"
       "\"WantShadow\"=dword:00000000\n\"FlySpeed\"=dword:00000021\n"
       "\"BFly Path\"=\"$T/data/\"\n\"Selected BFly\"=\"Monarch.bfly\"\n"
       "\"BGType\"=dword:00000001\n\"BGPath\"=\"$T/pics/\"\n",
       false, 55, 42, 1, false, 33, 0.33f, "$T/data/", "Monarch.bfly", 1, "$T/pics/"},
      {"separators appended", "\"BFly Path\"=\"$T/data\"\n\"BGPath\"=\"$T/pics\"\n", false, 70,
       10, 0, true, 75, 0.75f, "$T/data/", "GOT-F.bfly", 0, "$T/pics/"},
      {"empty BFly Path becomes the separator", "\"BFly Path\"=\"\"\n", true, 70, 10, 0, true, 75,
       0.75f, "/", "GOT-F.bfly", 0, "$PICS"},
      {"BGType 2 with only PNG pictures falls back",
       "\"BGType\"=dword:00000002\n\"BGPath\"=\"$T/pics-png/\"\n", false, 70, 10, 0, true, 75,
       0.75f, "$DATA", "GOT-F.bfly", 1, "$T/pics-png/"},
      {"BGType 2 with one BMP picture stays",
       "\"BGType\"=dword:00000002\n\"BGPath\"=\"$T/pics-bmp/\"\n", false, 70, 10, 0, true, 75,
       0.75f, "$DATA", "GOT-F.bfly", 2, "$T/pics-bmp/"},
      {"unusable BGPath falls back to the current directory",
       "\"BGType\"=dword:00000000\n\"BGPath\"=\"$T/missing/\"\n", false, 70, 10, 0, true, 75,
       0.75f, "$DATA", "GOT-F.bfly", 1, "$T/start"},
      {"unusable BGPath with BGType 2",
       "\"BGType\"=dword:00000002\n\"BGPath\"=\"$T/missing/\"\n", false, 70, 10, 0, true, 75,
       0.75f, "$DATA", "GOT-F.bfly", 1, "$T/start"},
      {"WantShadow 7 is true", "\"WantShadow\"=dword:00000007\n", true, 70, 10, 0, true, 75,
       0.75f, "$DATA", "GOT-F.bfly", 0, "$PICS"},
      {"no range limits", "\"BFlySize\"=dword:ffffffff\n\"FlySpeed\"=dword:000003e8\n", true, -1,
       10, 0, true, 1000, 10.0f, "$DATA", "GOT-F.bfly", 0, "$PICS"},
      {"a 259-byte string is read", withLong259.c_str(), true, 70, 10, 0, true, 75, 0.75f,
       "$DATA", Long259.c_str(), 0, "$PICS"},
      {"a 260-byte string is unreadable", withLong260.c_str(), true, 70, 10, 0, true, 75, 0.75f,
       "$DATA", "GOT-F.bfly", 0, "$PICS"},
      {"a 4-byte value of another type is a number", "\"MaxBFly\"=hex:2a,00,00,00\n", true, 70,
       42, 0, true, 75, 0.75f, "$DATA", "GOT-F.bfly", 0, "$PICS"},
      {"numbers that are not 4 bytes are unreadable",
       "\"MaxBFly\"=hex:2a,00\n\"BFlySize\"=\"50\"\n\"FlySpeed\"=hex:01,02,03,04,05\n", true, 70,
       10, 0, true, 75, 0.75f, "$DATA", "GOT-F.bfly", 0, "$PICS"},
      // Stored as text, "1000" keeps its terminating zero: 5 bytes, not a number.
      {"a 4-character string is not a number", "\"MixBFly\"=\"1000\"\n\"MaxBFly\"=\"1000\"\n", true,
       70, 10, 0, true, 75, 0.75f, "$DATA", "GOT-F.bfly", 0, "$PICS"},
      {"a full BFly Path that cannot take its separator", fullBFlyPath.c_str(), true, 70, 10, 0,
       true, 75, 0.75f, "$DATA", "GOT-F.bfly", 0, "$PICS"},
  };
  for (const LoadRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::error_code ignored;
    // The folder may not exist, as on the first row, so the error is ignored. Removing it keeps
    // one row's pictures from reaching the next.
    std::filesystem::remove_all(home + "/Pictures", ignored);
    if (row.picturesFolder) {
      std::filesystem::create_directories(home + "/Pictures");
      std::ofstream(home + "/Pictures/photo.jpg") << "x";
    }
    // Without this a row that wants no store file would read the one left by the row before it.
    std::filesystem::remove(store, ignored);
    if (row.lines) WriteStore(GossamireStore(Expand(row.lines)));
    ASSERT_EQ(chdir((root + "/start").c_str()), 0);
    // With a nonzero fill, a field that loading forgets stands out. After zeroing, rows that
    // expect 0, such as those for MixBFly, would pass by accident.
    std::memset(&Settings, 0xA5, sizeof Settings);

    LoadSettings();

    EXPECT_EQ(Settings.BFlySize, row.bflySize);
    EXPECT_EQ(Settings.MaxBFly, row.maxBFly);
    EXPECT_EQ(Settings.MixBFly, row.mixBFly);
    EXPECT_EQ(Settings.WantShadow, row.wantShadow);
    EXPECT_EQ(Settings.FlySpeed, row.flySpeed);
    // The comparison is exact, so the factor must come out as the very float that the row's
    // literal gives.
    EXPECT_EQ(Settings.SpeedFactor, row.speedFactor);
    // The default folder depends on where the program runs, so the row holds a mark and the
    // platform is asked for the path.
    const std::string bflyPath = std::strcmp(row.bflyPath, "$DATA") == 0
                                     ? std::string(PlatformDefaultDataFolder())
                                     : Expand(row.bflyPath);
    EXPECT_STREQ(Settings.BFlyPath, bflyPath.c_str());
    EXPECT_STREQ(Settings.SelectedBFly, row.selected);
    EXPECT_EQ(Settings.BGType, row.bgType);
    const std::string bgPath = std::strcmp(row.bgPath, "$PICS") == 0 ? home + "/Pictures/"
                               : std::strcmp(row.bgPath, "$SHIPPED") == 0
                                   ? ShippedFolder("Backdrops")
                                   : Expand(row.bgPath);
    EXPECT_STREQ(Settings.BGPath, bgPath.c_str());
    EXPECT_EQ(SettingsKey, nullptr);
  }
}

TEST_F(SettingsTest, ACurrentDirectoryTooLongToHoldLeavesBGPathEmpty) {
  // Each round adds 61 bytes, so a root of 20 bytes ends at 325, well beyond the 259 that a path
  // setting can hold.
  std::string deep = root;
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  std::filesystem::create_directories(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  WriteStore(
      GossamireStore(Expand("\"BGType\"=dword:00000002\n\"BGPath\"=\"$T/missing/\"\n")));
  LoadSettings();
  EXPECT_STREQ(Settings.BGPath, "");  // never a cut-off name of another folder
  // The type still falls back to 1, even though there is no folder name to go with it.
  EXPECT_EQ(Settings.BGType, 1);
}

TEST_F(SettingsTest, DefaultDataFolderIsTheBuildTreesBesideTheModule) {
  char exe[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure returns -1 and stops the test at the next line.
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  std::string folder(exe, static_cast<size_t>(length));
  // Cutting just after the last slash keeps the separator, so folder names can be appended
  // directly.
  folder = folder.substr(0, folder.rfind('/') + 1);
  // The tests link the module's code into their program in build/bin, where
  // the build tree's data folder is build/bin/BFlyData/.
  const std::string installed = folder + "../share/gossamire/BFlyData/";
  // The build tree's folder is checked only when no installed data folder lies beside the program.
  if (!std::filesystem::is_directory(installed)) {
    EXPECT_EQ(std::string(PlatformDefaultDataFolder()), folder + "BFlyData/");
  }
}

TEST_F(SettingsTest, SaveWritesEveryValueButBFlyPathInOrder) {
  Settings.BFlySize = 70;
  Settings.MaxBFly = 12;
  Settings.MixBFly = 1;
  Settings.WantShadow = true;
  Settings.FlySpeed = 90;
  Settings.BGType = 2;
  // Saving must leave this value out, so it gets a text that would be easy to spot in the store.
  std::strcpy(Settings.BFlyPath, "/never/written/");
  std::strcpy(Settings.SelectedBFly, "GOT-F.bfly");
  std::strcpy(Settings.BGPath, "C:\\WINDOWS\\Web\\Wallpaper\\");

  SaveSettings();

  // Comparing the complete text fixes the header, the order and the spelling. Numbers become eight
  // hexadecimal digits, so 70 is 00000046 and 90 is 0000005a. Each backslash of the path is
  // doubled in the file, and the C++ literal doubles it once more.
  EXPECT_EQ(ReadStore(),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
            "\"BFlySize\"=dword:00000046\n"
            "\"MaxBFly\"=dword:0000000c\n"
            "\"MixBFly\"=dword:00000001\n"
            "\"WantShadow\"=dword:00000001\n"
            "\"Selected BFly\"=\"GOT-F.bfly\"\n"
            "\"FlySpeed\"=dword:0000005a\n"
            "\"BGType\"=dword:00000002\n"
            "\"BGPath\"=\"C:\\\\WINDOWS\\\\Web\\\\Wallpaper\\\\\"\n");
  EXPECT_EQ(SettingsKey, nullptr);
}

// Loading turns any nonzero number into true, so the 7 is lost in memory and the next save
// replaces it with 1.
TEST_F(SettingsTest, WantShadowSevenIsSavedAsOne) {
  WriteStore(GossamireStore("\"WantShadow\"=dword:00000007\n"));
  LoadSettings();
  ASSERT_TRUE(Settings.WantShadow);
  SaveSettings();
  EXPECT_NE(ReadStore().find("\"WantShadow\"=dword:00000001\n"), std::string::npos);
  EXPECT_EQ(ReadStore().find("dword:00000007"), std::string::npos);
}

TEST_F(SettingsTest, SavedStringsReadBackUnchanged) {
  const std::string folder = "we\"ird \\ f\xc3\xb6lder";
  temp.AddFolder(folder);
  const std::string bgPath = root + "/" + folder + "/";
  // Quotes and backslashes need escaping in the store, and a line break must not end the value
  // early. The empty name must come back empty and not as the default, and 259 bytes is the
  // longest text that can be read.
  const std::string selected[] = {"plain.bfly", "quote\"and\\backslash\\.bfly", "",
                                  std::string(259, 'q'), "line\nbreak.bfly"};
  for (const std::string& name : selected) {
    SCOPED_TRACE(name);
    std::memset(&Settings, 0, sizeof Settings);
    std::strcpy(Settings.SelectedBFly, name.c_str());
    std::strcpy(Settings.BGPath, bgPath.c_str());
    Settings.BGType = 2;
    // Type 2 needs a picture it can use in the folder. Without one, loading would change the type
    // to 1 and the last check would fail.
    temp.AddFile(folder + "/p.jpg");
    SaveSettings();
    // Clearing between save and load makes sure that the values compared below come from the store
    // and not from memory.
    std::memset(&Settings, 0, sizeof Settings);
    LoadSettings();
    EXPECT_EQ(std::string(Settings.SelectedBFly), name);
    EXPECT_EQ(std::string(Settings.BGPath), bgPath);
    EXPECT_EQ(Settings.BGType, 2);
  }
}

TEST_F(SettingsTest, SaveKeepsBFlyPathAndEveryOtherKey) {
  const std::string before =
      "REGEDIT4\n"
      "\n"
      "; written by hand\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
      "\"Wallpaper\"=\"/home/me/wall.jpg\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
      "\"BFly Path\"=\"/opt/bfly\"\n"
      "\"BFlySize\"=dword:00000010\n"
      "\"Unknown\"=hex:01,02,\\\n"
      "  03\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"BGPath\"=\"keep me\"\n";
  WriteStore(before);
  LoadSettings();
  // The separator is added in memory only. The store keeps "/opt/bfly" without it, as checked
  // after the save.
  EXPECT_STREQ(Settings.BFlyPath, "/opt/bfly/");
  Settings.BFlySize = 20;
  std::strcpy(Settings.BFlyPath, "/changed/");
  SaveSettings();
  const std::string after = ReadStore();
  // Everything before the first saved value must survive byte for byte, including the handwritten
  // note, the other key and the BFly Path line.
  EXPECT_EQ(after.substr(0, before.find("\"BFlySize\"")),
            before.substr(0, before.find("\"BFlySize\"")));
  // The number is replaced where it stood, 20 being hexadecimal 14, and the unknown value behind
  // it keeps its continued second line.
  EXPECT_NE(after.find("\"BFlySize\"=dword:00000014\n\"Unknown\"=hex:01,02,\\\n  03\n"),
            std::string::npos);
  EXPECT_NE(after.find("\"BFly Path\"=\"/opt/bfly\"\n"), std::string::npos);
  EXPECT_EQ(after.find("/changed/"), std::string::npos);
  // The values that were not in the store before must go into their own key's section, so the text
  // from the next key to the end stays as it was.
  EXPECT_EQ(after.substr(after.find("\n[HKEY_CURRENT_USER\\Software\\Other]")),
            "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"BGPath\"=\"keep me\"\n");
}

TEST_F(SettingsTest, SaveWithoutAKeyWritesNothing) {
  // An ordinary file stands where the store's path needs a folder, so the store can be neither
  // created nor opened.
  temp.AddFile("a-file", "not a folder");
  const std::string unreachable = root + "/a-file/registry.reg";
  setenv(GOSSAMIRE_REGISTRY_VARIABLE, unreachable.c_str(), 1);
  Settings.BFlySize = 5;
  SaveSettings();
  EXPECT_FALSE(std::filesystem::exists(unreachable));
  EXPECT_EQ(SettingsKey, nullptr);
  // Reading without a key yields defaults and closes nothing.
  EXPECT_FALSE(OpenSettingsKeyForRead("Gossamire"));
  // With no key open, both reads hand back the default passed to them, just as for a value that is
  // not stored.
  EXPECT_EQ(ReadDwordValue("BFlySize", 70), 70);
  char text[260];
  ReadStringValue("BGPath", "default", text);
  EXPECT_STREQ(text, "default");
  CloseSettingsKey();
}

}  // namespace

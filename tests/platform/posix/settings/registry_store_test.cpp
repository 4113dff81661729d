// The Linux registry store: the text file in the registry editor's format.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "platform/host_contract.h"
#include "platform/platform.h"
#include "platform/posix/system/user_folders.h"
#include "platform/posix/settings/registry_file.h"
#include "settings/settings.h"
#include "tests/settings/store_fixture.h"

namespace {

constexpr char Key[] = "Software\\Marrowfen\\Gossamire";
constexpr char FullKey[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";

RegistryValue Dword(uint32_t number) {
  RegistryValue value;
  value.Type = RegistryTypeDword;
  value.Data.assign(reinterpret_cast<const char*>(&number), 4);  // little-endian host
  return value;
}

RegistryValue Typed(uint32_t type, const std::string& data) {
  RegistryValue value;
  value.Type = type;
  value.Data = data;
  return value;
}

// Reads a value through the platform registry, as the module does.
bool Query(const char* subKey, const char* name, std::string* data, uint32_t limit = 4096) {
  PlatformRegistryKey* key = PlatformRegistryOpenForRead(subKey);
  if (!key) return false;
  std::string buffer(limit, '\0');
  uint32_t length = 0;
  const bool found = PlatformRegistryQueryString(key, name, &buffer[0], limit, &length);
  PlatformRegistryClose(key);
  if (found) *data = buffer.substr(0, length);
  return found;
}

TEST(RegistryFile, EveryTypeRoundTrips) {
  const std::pair<std::string, RegistryValue> values[] = {
      {"Number", Dword(0x46)},
      {"Negative", Dword(0xffffffffu)},
      {"Text", Typed(RegistryTypeString, "C:\\WINDOWS\\Web\\\"Wall\"paper\\")},
      {"Empty", Typed(RegistryTypeString, "")},
      {"Lines", Typed(RegistryTypeString, "one\r\ntwo")},
      {"Zero inside", Typed(RegistryTypeString, std::string("a\0b", 3))},
      {"Bytes", Typed(RegistryTypeBinary, std::string("\x00\xff\x10", 3))},
      {"No bytes", Typed(RegistryTypeBinary, "")},
      {"Expandable", Typed(2, "%HOME%")},
      {"Short number", Typed(RegistryTypeDword, "\x01\x02")},
      {"", Typed(RegistryTypeString, "the default value")},
      {"Name with \"quotes\" and \\", Typed(RegistryTypeString, "x")},
  };
  RegistryFile file;
  for (const auto& [name, value] : values) file.SetValue(FullKey, name, value);
  RegistryFile again;
  again.Parse(file.Format());
  EXPECT_EQ(again.Format(), file.Format());
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    RegistryValue read;
    ASSERT_TRUE(again.FindValue(FullKey, name, &read));
    EXPECT_EQ(read.Type, value.Type);
    EXPECT_EQ(read.Data, value.Data);
  }
}

TEST(RegistryFile, WritesTheRegistryEditorsFormat) {
  RegistryFile file;
  file.SetValue(FullKey, "BFlySize", Dword(70));
  file.SetValue(FullKey, "BGPath", Typed(RegistryTypeString, "C:\\a \"b\"\\"));
  file.SetValue(FullKey, "Lines", Typed(RegistryTypeString, "a\nb"));
  file.SetValue(FullKey, "", Typed(RegistryTypeBinary, "\x01\xab"));
  EXPECT_EQ(file.Format(),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
            "\"BFlySize\"=dword:00000046\n"
            "\"BGPath\"=\"C:\\\\a \\\"b\\\"\\\\\"\n"
            "\"Lines\"=hex(1):61,0a,62\n"
            "@=hex:01,ab\n");
}

TEST(RegistryFile, ReadsWhatAPersonOrWindowsWrites) {
  RegistryFile file;
  file.Parse(
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "[hkey_current_user\\software\\marrowfen\\gossamire]\r\n"
      "\"bflysize\" = dword:0000002A\r\n"
      "\"Long\"=hex:01,02,\\\r\n"
      "  03,04\r\n"
      "\"Gone\"=\"here\"\r\n"
      "\"Gone\"=-\r\n"
      "\"Twice\"=\"first\"\r\n"
      "\"Twice\"=\"second\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\r\n"
      "\"Later\"=dword:00000001\r\n");
  RegistryValue value;
  ASSERT_TRUE(file.FindValue(FullKey, "BFlySize", &value));
  EXPECT_EQ(value.Data, Dword(42).Data);
  ASSERT_TRUE(file.FindValue(FullKey, "long", &value));
  EXPECT_EQ(value.Data, "\x01\x02\x03\x04");
  EXPECT_FALSE(file.FindValue(FullKey, "Gone", &value));
  ASSERT_TRUE(file.FindValue(FullKey, "Twice", &value));
  EXPECT_EQ(value.Data, "second");
  ASSERT_TRUE(file.FindValue(FullKey, "Later", &value));
  EXPECT_EQ(value.Data, Dword(1).Data);
  // Line ends are kept as the file had them; a set value replaces its line.
  file.SetValue(FullKey, "Gone", Dword(3));
  const std::string text = file.Format();
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_NE(text.find("\"Long\"=hex:01,02,\\\r\n  03,04\r\n\"Gone\"=\"here\"\r\n"
                      "\"Gone\"=dword:00000003\r\n"),
            std::string::npos);
}

TEST(RegistryFile, MalformedLinesAreIgnoredAndKept) {
  const std::string malformed[] = {
      "\"N\"=dword:",
      "\"N\"=dword:0000003",
      "\"N\"=dword:123456789",
      "\"N\"=dword:12g4",
      "\"N\"=dword:1 2",
      "\"N\"=\"unterminated",
      "\"N\"=\"text\" trailing",
      "\"N\"=hex:4",
      "\"N\"=hex:01,,02",
      "\"N\"=hex:01,02,",
      "\"N\"=hex(zz):01",
      "\"N\"=hex(123456789):01",
      "\"N\"=str:\"x\"",
      "N=dword:00000001",
      "\"N\" dword:00000001",
      "\"N=dword:00000001",
      "\"N\"=",
      "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire",
      std::string(100000, '"'),
  };
  for (const std::string& line : malformed) {
    SCOPED_TRACE(line.substr(0, 60));
    const std::string text = std::string("REGEDIT4\n\n[") + FullKey +
                             "]\n\"N\"=dword:00000032\n" + line + "\n\"M\"=dword:00000001\n";
    RegistryFile file;
    file.Parse(text);
    RegistryValue value;
    ASSERT_TRUE(file.FindValue(FullKey, "N", &value));
    EXPECT_EQ(value.Data, Dword(50).Data);
    ASSERT_TRUE(file.FindValue(FullKey, "M", &value));
    EXPECT_EQ(file.Format(), text);
  }
}

// Damaged files: whatever a file holds, a value set in it reads back, and
// writing the result out and reading it again changes nothing.
TEST(RegistryFile, DamagedFilesWriteBackStably) {
  const std::string good = std::string("REGEDIT4\r\n\r\n[") + FullKey +
                           "]\r\n\"BFlySize\"=dword:00000046\r\n\"BGPath\"=\"C:\\\\a\\\"b\"\r\n"
                           "\"H\"=hex(7):01,02,\\\r\n  03\r\n@=\"d\"\r\n";
  const char pieces[] = "\"\\[]=@:,-\r\r\r\n hexdword0123456789abcdef(";
  std::mt19937 random(7);
  for (int round = 0; round < 10000; ++round) {
    std::string text = good;
    for (int edit = 1 + random() % 6; edit > 0; --edit) {
      const size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0: text.insert(at, 1, pieces[random() % (sizeof pieces - 1)]); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = static_cast<char>(random()); break;
      }
    }
    SCOPED_TRACE(text);
    RegistryFile file;
    file.Parse(text);
    file.SetValue(FullKey, "BGPath", Typed(RegistryTypeString, "C:\\new \"path\"\\"));
    const std::string written = file.Format();
    RegistryFile again;
    again.Parse(written);
    ASSERT_EQ(again.Format(), written);
    RegistryValue value;
    ASSERT_TRUE(again.FindValue(FullKey, "BGPath", &value));
    ASSERT_EQ(value.Data, "C:\\new \"path\"\\");
  }
}

// A file that ends inside a continued hex value (cut off after its
// backslash): a value added behind it must not become part of that value.
TEST(RegistryFile, AValueCutOffAfterABackslashKeepsWhatIsAddedAfterIt) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
    const std::string cut = std::string("REGEDIT4") + eol + eol + "[" + FullKey + "]" + eol +
                            "\"Bytes\"=hex:01,02,\\" + eol + "  03,\\";
    RegistryFile file;
    file.Parse(cut);
    file.SetValue(FullKey, "BFlySize", Dword(0x46));
    const std::string written = file.Format();
    RegistryFile again;
    again.Parse(written);
    RegistryValue value;
    ASSERT_TRUE(again.FindValue(FullKey, "BFlySize", &value)) << written;
    EXPECT_EQ(value.Data, Dword(0x46).Data);
    EXPECT_EQ(again.Format(), written);
    EXPECT_EQ(written.compare(0, cut.size(), cut), 0) << "the cut value's bytes changed";
  }
}

class RegistryStoreTest : public StoreTest {};

TEST_F(RegistryStoreTest, WritingThenReadingThroughThePlatform) {
  EXPECT_EQ(PlatformRegistryOpenForRead(Key), nullptr);  // no file yet
  PlatformRegistryKey* key = PlatformRegistryCreateForWrite(Key);
  ASSERT_NE(key, nullptr);
  uint32_t length = 0;
  char data[8];
  EXPECT_FALSE(PlatformRegistryQueryValue(key, "A", data, sizeof data, &length));
  EXPECT_TRUE(PlatformRegistrySetDword(key, "A", 0x12345678));
  EXPECT_TRUE(PlatformRegistrySetString(key, "B", "two \"words\""));
  EXPECT_TRUE(PlatformRegistrySetString(key, "B", "replaced"));
  PlatformRegistryClose(key);

  std::string value;
  ASSERT_TRUE(Query(Key, "a", &value));
  EXPECT_EQ(value, "\x78\x56\x34\x12");
  ASSERT_TRUE(Query(Key, "B", &value));
  EXPECT_EQ(value, "replaced");
  EXPECT_FALSE(Query(Key, "B", &value, 7));  // longer than the limit
  EXPECT_TRUE(Query(Key, "B", &value, 8));
  EXPECT_FALSE(Query(Key, "C", &value));
  // As data, a string keeps the zero the registry stores after it.
  key = PlatformRegistryOpenForRead(Key);
  char raw[16];
  EXPECT_FALSE(PlatformRegistryQueryValue(key, "B", raw, 8, &length));
  ASSERT_TRUE(PlatformRegistryQueryValue(key, "B", raw, 9, &length));
  EXPECT_EQ(std::string(raw, length), std::string("replaced\0", 9));
  PlatformRegistryClose(key);
  EXPECT_EQ(PlatformRegistryOpenForRead("Software\\Marrowfen"), nullptr);

  key = PlatformRegistryOpenForRead(Key);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(PlatformRegistrySetDword(key, "A", 1));  // opened for reading only
  PlatformRegistryClose(key);
  const std::string text = ReadStore();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

TEST_F(RegistryStoreTest, ASaveKeepsWhatChangedMeanwhile) {
  PlatformRegistryKey* key = PlatformRegistryCreateForWrite(Key);
  ASSERT_NE(key, nullptr);
  PlatformRegistrySetDword(key, "Mine", 1);
  // Another writer adds a key while ours is open.
  WriteStore("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Wallpaper\"=\"w.jpg\"\n");
  PlatformRegistryClose(key);
  std::string value;
  EXPECT_TRUE(Query("Control Panel\\Desktop", "Wallpaper", &value));
  EXPECT_EQ(value, "w.jpg");
  EXPECT_TRUE(Query(Key, "Mine", &value));
}

TEST_F(RegistryStoreTest, ASaveReplacesTheFileAtomically) {
  const std::string before = GossamireStore("\"BFlySize\"=dword:00000046\n");
  WriteStore(before);
  chmod(store.c_str(), 0640);
  struct stat old;
  ASSERT_EQ(stat(store.c_str(), &old), 0);
  std::ifstream oldFile(store, std::ios::binary);  // holds the old file open

  Settings = SettingsRecord{};
  SaveSettings();

  struct stat now;
  ASSERT_EQ(stat(store.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);  // a new file renamed into place
  EXPECT_EQ(now.st_mode & 0777, 0640u);
  const std::string oldText((std::istreambuf_iterator<char>(oldFile)), {});
  EXPECT_EQ(oldText, before);  // the old file was never written in place
  EXPECT_NE(ReadStore(), before);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 1);  // no temporary file left beside it
}

TEST_F(RegistryStoreTest, AFullDiskLeavesTheOldFileWhole) {
  // Other keys make the store larger than the file size the writer may use.
  std::string before = GossamireStore("\"BFlySize\"=dword:00000046\n");
  for (int i = 0; i < 400; ++i) {
    before += "\n[HKEY_CURRENT_USER\\Software\\Other\\" + std::to_string(i) + "]\n\"V\"=\"value\"\n";
  }
  WriteStore(before);
  ASSERT_GT(before.size(), 16384u);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    Settings = SettingsRecord{};
    Settings.BFlySize = 99;
    SaveSettings();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(ReadStore(), before);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 1);
}

// The largest store that is read costs memory in proportion to its size,
// whatever its shape: many lines under a long key name, a value continued
// over every line. Loaded and saved in a child with a bounded heap.
TEST_F(RegistryStoreTest, ALargeStoreCostsMemoryInProportionToItsSize) {
  const std::string tail = "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n"
                           "\"BFlySize\"=dword:00000032\n";
  const size_t room = (1 << 20) - 1024 - tail.size();  // the save's values fit
  std::string longKey = "[" + std::string(room / 2, 'k') + "]\n";
  longKey += std::string(room - longKey.size(), '\n');
  std::string continued = "[x]\n\"v\"=hex:00";
  while (continued.size() + 5 < room) continued += ",\\\n00";
  continued += "\n";
  for (const std::string* shape : {&longKey, &continued}) {
    SCOPED_TRACE(shape == &longKey ? "long key" : "continued value");
    WriteStore(*shape + tail);
    ASSERT_LE(ReadStore().size(), 1u << 20);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit limit;
      getrlimit(RLIMIT_DATA, &limit);
      long pages = 0;
      if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0, resident = 0, shared = 0, text = 0, lib = 0;
        if (std::fscanf(statm, "%ld %ld %ld %ld %ld %ld", &size, &resident, &shared, &text, &lib,
                        &pages) != 6) {
          pages = 0;
        }
        std::fclose(statm);
      }
      limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256 << 20);
      setrlimit(RLIMIT_DATA, &limit);
      std::set_new_handler([] { _exit(3); });  // out of memory ends the child, not the test
      LoadSettings();
      Settings.MaxBFly = 12;
      SaveSettings();
      _exit(Settings.BFlySize == 50 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::hex << status;
    EXPECT_NE(ReadStore().find("\"MaxBFly\"=dword:0000000c"), std::string::npos);
  }
}

// Every value loads as either its stored or its default value.
void ExpectStoredOrDefault() {
  EXPECT_TRUE(Settings.BFlySize == 70 || Settings.BFlySize == 50) << Settings.BFlySize;
  EXPECT_TRUE(Settings.MaxBFly == 10 || Settings.MaxBFly == 20) << Settings.MaxBFly;
  EXPECT_TRUE(std::strcmp(Settings.SelectedBFly, "GOT-F.bfly") == 0 ||
              std::strcmp(Settings.SelectedBFly, "Monarch.bfly") == 0)
      << Settings.SelectedBFly;
}

TEST_F(RegistryStoreTest, ACorruptFileYieldsDefaults) {
  const std::string good = GossamireStore(
      "\"BFlySize\"=dword:00000032\n\"Selected BFly\"=\"Monarch.bfly\"\n"
      "\"MaxBFly\"=dword:00000014\n");
  // Cut short at every byte.
  for (size_t length = 0; length <= good.size(); ++length) {
    SCOPED_TRACE(length);
    WriteStore(good.substr(0, length));
    LoadSettings();
    ExpectStoredOrDefault();
  }
  WriteStore(good);
  LoadSettings();
  EXPECT_EQ(Settings.MaxBFly, 20);
  EXPECT_STREQ(Settings.SelectedBFly, "Monarch.bfly");

  // Random bytes, and random bytes after a good header.
  std::mt19937 random(20261215);
  for (int round = 0; round < 50; ++round) {
    std::string noise(1 + random() % 5000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteStore(round % 2 ? noise : good + noise);
    LoadSettings();
    ExpectStoredOrDefault();
  }

  // Huge lines: a string of a megabyte, a line without end.
  WriteStore(GossamireStore("\"Selected BFly\"=\"" + std::string(1 << 20, 's') + "\"\n"));
  LoadSettings();
  EXPECT_STREQ(Settings.SelectedBFly, "GOT-F.bfly");
  WriteStore(GossamireStore(std::string((1 << 20) - 100, '[')));
  LoadSettings();
  EXPECT_EQ(Settings.BFlySize, 70);
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeReadIsNeverOverwritten) {
  // Up to 1 MiB is a store; one byte more is read as unreadable and never
  // replaced, by a save through the dialog's path either.
  const std::string head = GossamireStore("\"BFlySize\"=dword:00000032\n");
  const std::string full = head + std::string((1 << 20) - head.size() - 1, ';') + "\n";
  ASSERT_EQ(full.size(), 1u << 20);
  WriteStore(full);
  LoadSettings();
  EXPECT_EQ(Settings.BFlySize, 50);
  const std::string over = full + ";";
  WriteStore(over);
  LoadSettings();
  EXPECT_EQ(Settings.BFlySize, 70);
  Settings.BFlySize = 20;
  SaveSettings();
  EXPECT_TRUE(ReadStore() == over) << "the store changed";

  // A folder where the file should be.
  std::filesystem::remove(store);
  std::filesystem::create_directory(store);
  LoadSettings();
  EXPECT_EQ(Settings.MaxBFly, 10);
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_directory(store));

  // A FIFO that no one writes: opening it must not wait for a writer.
  std::filesystem::remove(store);
  ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
  alarm(20);  // fails the run rather than hanging it
  LoadSettings();
  EXPECT_EQ(Settings.MaxBFly, 10);
  Settings.MaxBFly = 30;
  SaveSettings();
  alarm(0);
  EXPECT_TRUE(std::filesystem::is_fifo(store));
}

// A store or folder left by another user (a run under sudo) is never
// written, and stderr says which and why.
TEST_F(RegistryStoreTest, AnotherUsersStoreOrFolderIsNeverWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string before = GossamireStore("\"MaxBFly\"=dword:00000014\n");
  const std::string folder = temp.Path().string();
  const std::string nested = folder + "/made/registry.reg";
  struct Row {
    const char* name;
    std::string store;  // the store that the save would replace or create
    std::string owned;  // what nobody owns
    std::string named;  // what stderr names
  };
  const Row rows[] = {
      {"the store", store, store, store},
      {"its folder", store, folder, folder},
      {"the folder a new one would be made in", nested, folder, folder},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
    WriteStore(before);
    setenv(GOSSAMIRE_REGISTRY_VARIABLE, row.store.c_str(), 1);
    ASSERT_EQ(chown(row.owned.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    Settings = SettingsRecord{};
    Settings.MaxBFly = 33;
    testing::internal::CaptureStderr();
    SaveSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadStore(), before);
    EXPECT_FALSE(std::filesystem::exists(nested));
    EXPECT_NE(said.find(row.named + " belongs to user " + std::to_string(nobody->pw_uid)),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    struct stat info;
    ASSERT_EQ(stat(row.owned.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
  }
  ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
}

// A relative GOSSAMIRE_REGISTRY or HOME names a place against the working
// folder the set-up starts in; making the picture folder current must not
// send a later save into the picture folder.
TEST_F(RegistryStoreTest, ARelativeStoreOrHomeKeepsNamingThePlaceOfItsFirstUse) {
  // Names relative to the temporary folder's own folder, unique to this run.
  const std::string base = temp.Path().filename().string();
  temp.AddFolder("pictures");
  const std::string pictures = temp.Folder() + "pictures/";
  struct Row {
    const char* Variable;
    std::string Relative;
    std::string Store;  // the file the value names, as an absolute path
  };
  const Row rows[] = {
      {GOSSAMIRE_REGISTRY_VARIABLE, base + "/relative.reg", temp.File("relative.reg")},
      {"HOME", base + "/relative-home", temp.File("relative-home/.config/gossamire/registry.reg")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Variable);
    ASSERT_EQ(chdir(temp.Path().parent_path().c_str()), 0);
    unsetenv(GOSSAMIRE_REGISTRY_VARIABLE);
    setenv(row.Variable, row.Relative.c_str(), 1);
    std::filesystem::create_directories(std::filesystem::path(row.Store).parent_path());
    std::ofstream(row.Store) << GossamireStore("\"BGPath\"=\"" + pictures + "\"\n");
    LoadSettings();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(std::string(cwd) + "/", pictures) << "the set-up did not change folders";
    Settings.MaxBFly = 33;
    SaveSettings();
    std::ifstream saved(row.Store);
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_NE(text.find("\"MaxBFly\"=dword:00000021"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(pictures + base)) << "a save went into the pictures";
  }
}

// A store that is a symbolic link stays one: the file it names is written,
// and made when it does not exist yet. A link to anything but a regular file
// is still never written through.
TEST_F(RegistryStoreTest, AStoreThatIsALinkIsWrittenThroughTheLink) {
  namespace fs = std::filesystem;
  temp.AddFolder("dotfiles");
  temp.AddFolder("a folder");
  ASSERT_EQ(mkfifo(temp.File("fifo").c_str(), 0600), 0);
  struct Row {
    const char* Name;
    std::string Target;   // what the link holds
    std::string Written;  // the file a save writes; empty when none may be
  };
  const Row rows[] = {
      {"to a file not made yet", temp.File("dotfiles/one.reg"), temp.File("dotfiles/one.reg")},
      {"relative, to a file not made yet", "dotfiles/two.reg", temp.File("dotfiles/two.reg")},
      {"to a file in a folder not made yet", temp.File("dotfiles/new/three.reg"),
       temp.File("dotfiles/new/three.reg")},
      {"to a link to a file not made yet", temp.File("second-link"),
       temp.File("dotfiles/four.reg")},
      {"to an existing file", temp.File("dotfiles/five.reg"), temp.File("dotfiles/five.reg")},
      {"to a folder", temp.File("a folder"), ""},
      {"to a FIFO", temp.File("fifo"), ""},
      {"to itself", store, ""},
  };
  std::ofstream(temp.File("dotfiles/five.reg")) << GossamireStore("\"MaxBFly\"=dword:00000001\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    fs::remove(store);
    fs::remove(temp.File("second-link"));
    fs::create_symlink(temp.File("dotfiles/four.reg"), temp.File("second-link"));
    fs::create_symlink(row.Target, store);
    alarm(20);  // a FIFO read by mistake would wait for ever
    Settings = SettingsRecord{};
    Settings.MaxBFly = 33;
    SaveSettings();
    alarm(0);
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(store, error).string(), row.Target) << "the link was replaced";
    if (!row.Written.empty()) {
      std::ifstream saved(row.Written);
      const std::string text((std::istreambuf_iterator<char>(saved)), {});
      EXPECT_NE(text.find("\"MaxBFly\"=dword:00000021"), std::string::npos) << text;
      LoadSettings();
      EXPECT_EQ(Settings.MaxBFly, 33);
    }
  }
  EXPECT_TRUE(fs::is_directory(temp.File("a folder")));
  EXPECT_TRUE(fs::is_empty(temp.File("a folder")));
  EXPECT_TRUE(fs::is_fifo(temp.File("fifo")));
}

TEST_F(RegistryStoreTest, TheStoreLivesInTheUsersConfigFolder) {
  unsetenv(GOSSAMIRE_REGISTRY_VARIABLE);
  Settings = SettingsRecord{};
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_regular_file(home + "/.config/gossamire/registry.reg"));
  const std::string config = (temp.Path() / "config").string();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_regular_file(config + "/gossamire/registry.reg"));
  EXPECT_EQ(std::filesystem::status(config + "/gossamire").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(RegistryStoreTest, PicturesFolderComesFromTheUserDirsFile) {
  EXPECT_EQ(UserPicturesFolder(), home + "/Pictures/");
  temp.AddFolder("home/.config");
  temp.AddFile("home/.config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(UserPicturesFolder(), home + "/Bilder/");
  temp.AddFile("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/photos/\"\n");
  EXPECT_EQ(UserPicturesFolder(), "/srv/photos/");
  temp.AddFile("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"relative\"\n");
  EXPECT_EQ(UserPicturesFolder(), home + "/Pictures/");
  EXPECT_EQ(PlatformPathSeparator(), '/');
}

}  // namespace

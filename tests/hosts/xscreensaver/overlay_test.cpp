// The per-run settings overlay: a private copy of the user's store with the
// run's values set, which the module reads instead; the user's store is left
// as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/xscreensaver/xscreensaver_overlay.h"
#include "module/gossamire.h"
#include "platform/posix/settings/registry_file.h"

namespace {

// The backslashes are doubled for C++ only; the key has single ones, and must match the section
// name in UserStore for the lookups below to find anything.
const char Key[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";

// The user's store before a run. Dwords are hexadecimal, so MaxBFly is 20. Unknown and the Other
// section are there to show that values the overlay does not deal with survive.
const char UserStore[] =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\r\n"
    "\"MaxBFly\"=dword:00000014\r\n"
    "\"BGPath\"=\"/home/me/Pictures/\"\r\n"
    "\"Unknown\"=\"kept\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"x\"=dword:00000001\r\n";

// Value data is raw bytes, so a dword is exactly four of them, copied out in the machine's own
// byte order. A missing value or one of another size gives 0xffffffff, which no test here stores.
uint32_t Dword(const RegistryFile& file, const char* name) {
  RegistryValue value;
  if (!file.FindValue(Key, name, &value) || value.Data.size() != 4) return 0xffffffffu;
  uint32_t result = 0;
  memcpy(&result, value.Data.data(), 4);
  return result;
}

// Returns the data as it is, whatever the value's type. The marker keeps a missing value apart
// from an empty one.
std::string Text(const RegistryFile& file, const char* key, const char* name) {
  RegistryValue value;
  return file.FindValue(key, name, &value) ? value.Data : "(missing)";
}

// Reads to the end of the stream without asking for a size; a file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SettingsOverlay, SetsTheRunsValuesAndKeepsEverythingElse) {
  SettingsOverlay overlay;
  overlay.Count = 40;
  // Zero is a value to write, not a sign that nothing was given; Speed is left alone to show the
  // other case.
  overlay.Size = 0;
  overlay.Shadows = 0;
  overlay.Backdrop = 2;
  // Quotes and a final backslash need escaping in the store: written bare, the backslash would
  // escape the closing quote. Parsing the text again shows that the folder comes back unchanged.
  overlay.Folder = "/pics/with \"quotes\"\\";
  overlay.Species = "Peacock";
  RegistryFile file;
  file.Parse(OverlayStoreText(UserStore, overlay));
  EXPECT_EQ(Dword(file, "MaxBFly"), 40u);
  EXPECT_EQ(Dword(file, "BFlySize"), 0u);
  EXPECT_EQ(Dword(file, "WantShadow"), 0u);
  EXPECT_EQ(Dword(file, "BGType"), 2u);
  EXPECT_EQ(Dword(file, "MixBFly"), 1u);
  EXPECT_EQ(Dword(file, "FlySpeed"), 0xffffffffu) << "speed was not given: not set";
  EXPECT_EQ(Text(file, Key, "BGPath"), "/pics/with \"quotes\"\\");
  EXPECT_EQ(Text(file, Key, "Selected BFly"), "Peacock.bfly");
  EXPECT_EQ(Text(file, Key, "Unknown"), "kept");
  // A dword read as text is its four raw bytes, so the length shows that the other section is
  // still there.
  EXPECT_EQ(Text(file, "HKEY_CURRENT_USER\\Software\\Other", "x").size(), 4u);
}

// A random species clears MixBFly and names no file. A name that already ends in .bfly does not
// get the ending twice.
TEST(SettingsOverlay, RandomSpeciesAndAMissingStore) {
  SettingsOverlay overlay;
  overlay.Species = "random";
  RegistryFile file;
  file.Parse(OverlayStoreText("", overlay));
  EXPECT_EQ(Dword(file, "MixBFly"), 0u);
  EXPECT_EQ(Text(file, Key, "Selected BFly"), "(missing)");
  overlay.Species = "GOT-F.bfly";
  file = RegistryFile{};
  file.Parse(OverlayStoreText("", overlay));
  EXPECT_EQ(Text(file, Key, "Selected BFly"), "GOT-F.bfly");
}

// Gives each test its own folder with a user store in it, and points both the registry variable
// and TMPDIR there, so a stray temporary file would show up beside the store.
class OverlayFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/gossamire-overlay-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    store_ = folder_ + "/registry.reg";
    std::ofstream(store_, std::ios::binary) << UserStore;
    setenv(GOSSAMIRE_REGISTRY_VARIABLE, store_.c_str(), 1);
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(GOSSAMIRE_REGISTRY_VARIABLE);
    unsetenv("TMPDIR");
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string folder_, store_;
};

// The copy lives in memory: readable through the path the module is given,
// with nothing in the temporary folder, and gone once closed.
TEST_F(OverlayFiles, RunReadsAPrivateCopyAndTheUserStoreStaysAsItWas) {
  SettingsOverlay overlay;
  overlay.Speed = 10;
  int fd = -1;
  std::string error;
  ASSERT_TRUE(ApplySettingsOverlay(overlay, &fd, &error)) << error;
  ASSERT_GE(fd, 0);
  // Copied into a string because the path is still needed after the overlay is removed, when the
  // variable may have changed.
  const std::string path = getenv(GOSSAMIRE_REGISTRY_VARIABLE);
  // The path goes through this process's own descriptor, so it works only while fd stays open.
  EXPECT_EQ(path, "/proc/self/fd/" + std::to_string(fd));
  EXPECT_EQ(ReadFile(store_), UserStore);
  RegistryFile file;
  file.Parse(ReadFile(path));
  EXPECT_EQ(Dword(file, "FlySpeed"), 10u);
  EXPECT_EQ(Dword(file, "MaxBFly"), 20u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            1)
      << "only the user's store may be in " << folder_;
  EXPECT_LT(write(fd, "x", 1), 0) << "the copy is sealed";
  RemoveSettingsOverlay(fd);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A user store the module would not read (too large, or a FIFO that no one
// writes) is not copied either: the run sees the defaults and its own values.
TEST_F(OverlayFiles, AStoreTheModuleWouldRefuseIsNotCopied) {
  // sizeof counts the closing null, hence the last + 1: the text comes to 1048577 bytes, one more
  // than 1 MiB.
  const std::string big = UserStore + std::string((1 << 20) + 1 - sizeof UserStore + 1, ';');
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "just over 1 MiB");
    // The store from SetUp or the previous round must go first, as mkfifo fails on a name that
    // exists.
    unlink(store_.c_str());
    if (fifo) {
      ASSERT_EQ(mkfifo(store_.c_str(), 0600), 0);
    } else {
      std::ofstream(store_, std::ios::binary) << big;
    }
    setenv(GOSSAMIRE_REGISTRY_VARIABLE, store_.c_str(), 1);
    // If the open does block, SIGALRM ends the test program after 20 seconds instead of leaving it
    // hanging; alarm(0) below cancels it.
    alarm(20);  // a FIFO opened for reading waits for a writer
    SettingsOverlay overlay;
    overlay.Speed = 10;
    int fd = -1;
    std::string error;
    ASSERT_TRUE(ApplySettingsOverlay(overlay, &fd, &error)) << error;
    alarm(0);
    const std::string path = getenv(GOSSAMIRE_REGISTRY_VARIABLE);
    RegistryFile file;
    file.Parse(ReadFile(path));
    EXPECT_EQ(Dword(file, "FlySpeed"), 10u);
    EXPECT_EQ(Dword(file, "MaxBFly"), 0xffffffffu) << "not copied from the user's store";
    EXPECT_LT(ReadFile(path).size(), 1000u);
    RemoveSettingsOverlay(fd);
    // Applying the overlay pointed the variable at its copy, which is now closed, so it is set
    // back to the store's path.
    setenv(GOSSAMIRE_REGISTRY_VARIABLE, store_.c_str(), 1);
  }
}

TEST_F(OverlayFiles, NothingGivenWritesNothing) {
  // Starts at 7 so that the -1 below can only have come from the call.
  int fd = 7;
  std::string error;
  ASSERT_TRUE(ApplySettingsOverlay(SettingsOverlay{}, &fd, &error));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(getenv(GOSSAMIRE_REGISTRY_VARIABLE), store_);
}

}  // namespace

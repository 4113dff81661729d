// Every place that reads a file on Linux, given a FIFO nobody writes, a link
// to /dev/zero or a folder where it looks: each gives up at once. Each read
// runs in a child process that an alarm ends, so a read that waits or never
// ends fails its row instead of holding the test run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/bfly_file.h"
#include "hosts/xscreensaver/xscreensaver_list.h"
#include "platform/host_contract.h"
#include "platform/platform.h"
#include "platform/posix/picture/picture_format.h"
#include "platform/posix/system/user_folders.h"
#include "settings/settings.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Far longer than any of these reads takes, even on a loaded machine.
constexpr unsigned HangSeconds = 10;

constexpr char Key[] = "Software\\Marrowfen\\Gossamire";

void WriteStockList(const std::string& folder) {
  std::ofstream(folder + "/XScreenSaver") << "*programs:\t\\\n\t\tmaze --root \\n\n";
}

bool StoreReads(const std::string& folder) {
  setenv(GOSSAMIRE_REGISTRY_VARIABLE, (folder + "/registry.reg").c_str(), 1);
  return PlatformRegistryOpenForRead(Key) || PlatformRegistryCreateForWrite(Key);
}

bool PictureReads(const std::string& folder) {
  return PlatformLoadPicture((folder + "/holiday.jpg").c_str()) != nullptr;
}

bool WallpaperCheckReads(const std::string& folder) {
  return IsLocalPictureFile((folder + "/holiday.jpg").c_str());
}

bool SpeciesReads(const std::string& folder) {
  BflyFile file;
  return file.Open((folder + "/monarch.bfly").c_str());
}

bool ListReads(const std::string& folder) {
  WriteStockList(folder);
  std::string message;
  return AddToXScreenSaverFile(folder + "/.xscreensaver", folder + "/XScreenSaver", &message) !=
         ListChange::Refused;
}

bool StockListReads(const std::string& folder) {
  std::string message;
  return AddToXScreenSaverFile(folder + "/.xscreensaver", folder + "/XScreenSaver", &message) !=
         ListChange::Refused;
}

// Through the module's set-up, which looks for the default picture folder.
bool UserDirsReads(const std::string& folder) {
  setenv("HOME", (folder + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv(GOSSAMIRE_REGISTRY_VARIABLE, (folder + "/no-store.reg").c_str(), 1);
  LoadSettings();
  return UserPicturesFolder() != folder + "/home/Pictures/";
}

// GNOME's and MATE's settings are out of the way: no schemas at all.
bool XfceSettingsReads(const std::string& folder) {
  fs::create_directories(folder + "/no-schemas");
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_DIRS", (folder + "/no-schemas").c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  unsetenv("GSETTINGS_SCHEMA_DIR");
  unsetenv("XDG_CURRENT_DESKTOP");
  char buffer[260];
  return PlatformDesktopWallpaper(buffer);
}

struct Site {
  const char* Name;
  const char* File;  // where it looks, inside the row's folder
  bool (*Reads)(const std::string& folder);
};

const Site Sites[] = {
    {"the settings store", "registry.reg", StoreReads},
    {"a backdrop picture", "holiday.jpg", PictureReads},
    {"the wallpaper's picture check", "holiday.jpg", WallpaperCheckReads},
    {"a species file", "monarch.bfly", SpeciesReads},
    {"the XScreenSaver list", ".xscreensaver", ListReads},
    {"XScreenSaver's stock list", "XScreenSaver", StockListReads},
    {"user-dirs.dirs", "config/user-dirs.dirs", UserDirsReads},
    {"Xfce's desktop settings", "config/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml",
     XfceSettingsReads},
};

enum class Kind { Fifo, LinkToZero, Folder };

struct Hostile {
  const char* Name;
  Kind What;
};

const Hostile Kinds[] = {
    {"a FIFO nobody writes", Kind::Fifo},
    {"a link to /dev/zero", Kind::LinkToZero},
    {"a folder", Kind::Folder},
};

bool Make(const std::string& path, Kind kind) {
  fs::create_directories(fs::path(path).parent_path());
  std::error_code error;
  switch (kind) {
    case Kind::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::LinkToZero: fs::create_symlink("/dev/zero", path, error); return !error;
    case Kind::Folder: return fs::create_directory(path, error);
  }
  return false;
}

bool StillThere(const std::string& path, Kind kind) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  switch (kind) {
    case Kind::Fifo: return S_ISFIFO(info.st_mode);
    case Kind::LinkToZero: return S_ISLNK(info.st_mode);
    case Kind::Folder: return S_ISDIR(info.st_mode);
  }
  return false;
}

enum class Outcome { Refused, Read, Hung, Crashed };

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Refused: return "refused";
    case Outcome::Read: return "read it";
    case Outcome::Hung: return "still reading after the alarm";
    case Outcome::Crashed: return "crashed";
  }
  return "?";
}

Outcome ReadInChild(const Site& site, const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(HangSeconds);
    _exit(site.Reads(folder) ? 0 : 1);
  }
  if (child < 0) return Outcome::Crashed;
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended != child) return Outcome::Crashed;
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGALRM ? Outcome::Hung : Outcome::Crashed;
  }
  return WEXITSTATUS(status) == 1 ? Outcome::Refused : Outcome::Read;
}

TEST(ReadSites, EveryReadGivesUpAtOnceOnAFileThatIsNoRegularFile) {
  for (const Site& site : Sites) {
    for (const Hostile& hostile : Kinds) {
      SCOPED_TRACE(std::string(site.Name) + ", " + hostile.Name);
      TempFolder temp;
      const std::string path = temp.File(site.File);
      ASSERT_TRUE(Make(path, hostile.What));
      const Outcome outcome = ReadInChild(site, temp.Path().string());
      EXPECT_STREQ(OutcomeName(outcome), OutcomeName(Outcome::Refused));
      // Nothing replaced it with a file of its own either.
      EXPECT_TRUE(StillThere(path, hostile.What));
    }
  }
}

}  // namespace

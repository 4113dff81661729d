// `gossamire --add-to-xscreensaver` on the user's ~/.xscreensaver: a new file
// keeps every stock mode, an existing one gains one entry and nothing else,
// a second run changes nothing, and an odd file is left alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/xscreensaver/xscreensaver_list.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string Stock =
    "*mode:\trandom\n"
    "*programs:\t\t\t\t\\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tattraction --root\t\t\t    \\n\n"
    "*pointerHysteresis:\t10\n";

const std::string Entry = GossamireProgramsEntry;

constexpr uid_t Nobody = 65534;

int FilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class XScreenSaverList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    system_ = dir_ + "/XScreenSaver";
    user_ = dir_ + "/.xscreensaver";
    std::ofstream(system_, std::ios::binary) << Stock;
  }
  ListChange Add(std::string* message = nullptr) {
    std::string ignored;
    return AddToXScreenSaverFile(user_, system_, message ? message : &ignored);
  }

  TempFolder temp_;
  const std::string dir_ = temp_.Path().string();
  std::string system_, user_;
};

// No user file: XScreenSaver would take the user's list instead of its own,
// so the new one holds every stock mode, disabled ones too, then Gossamire.
TEST_F(XScreenSaverList, ANewFileKeepsEveryStockModeAndAddsGossamireLast) {
  ASSERT_EQ(Add(), ListChange::Added);
  EXPECT_EQ(Read(user_),
            "programs:\t\t\t\t\\\n"
            "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
            "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
            "-\t\t\t\tattraction --root\t\t\t    \\n\\\n" +
                Entry + "\n");
  std::string message;
  EXPECT_EQ(Add(&message), ListChange::AlreadyListed);
  EXPECT_NE(message.find("nothing changed"), std::string::npos) << message;
}

// An existing file gains one line at the end of its list (a selected mode's
// index stays), every other byte as it was; a second run changes nothing.
TEST_F(XScreenSaverList, AnExistingListGainsOneEntryAtItsEndAndOnlyOnce) {
  struct Row {
    const char* name;
    std::string before, after;
  };
  const Row rows[] = {
      {"as XScreenSaver writes it",
       "# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t1\nprograms:\t\t\\\n"
       "\t\tmaze --root \\n\\\n  GL: \t\tsuperquadrics --root \\n\\\n\n\nlock:\t\tFalse\n",
       "# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t1\nprograms:\t\t\\\n"
       "\t\tmaze --root \\n\\\n  GL: \t\tsuperquadrics --root \\n\\\n\\\n" + Entry +
           "\n\nlock:\t\tFalse\n"},
      {"one entry on the key's line, no closing \\n, no final newline",
       "selected: 0\nprograms: GL: foo --root\nlock: False",
       "selected: 0\nprograms: GL: foo --root \\n\\\n" + Entry + "\nlock: False"},
      {"no list of its own: the stock list follows",
       "lock: False",
       "lock: False\nprograms:\t\t\t\t\\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
       "-\t\t\t\tattraction --root\t\t\t    \\n\\\n" + Entry + "\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(user_, std::ios::binary | std::ios::trunc) << row.before;
    chmod(user_.c_str(), 0600);
    ASSERT_EQ(Add(), ListChange::Added);
    EXPECT_EQ(Read(user_), row.after);
    struct stat status {};
    ASSERT_EQ(stat(user_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the file's mode changed";
    EXPECT_EQ(Add(), ListChange::AlreadyListed);
    EXPECT_EQ(Read(user_), row.after);
  }
}

// Gossamire already listed in any form an entry takes: nothing changes.
TEST_F(XScreenSaverList, GossamireListedInAnyFormIsFound) {
  const char* entries[] = {
      "GL: gossamire --root",
      "-  GL: /usr/libexec/xscreensaver/gossamire -root",
      "\"Butterflies\" GL: gossamire --root --count 20",
      "gossamire",
  };
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    const std::string text =
        std::string("programs: \\\n  maze --root \\n\\\n  ") + entry + " \\n\\\n  blitspin \\n\n";
    std::string result, why;
    EXPECT_EQ(AddToProgramsText(true, text, Stock, &result, &why), ListChange::AlreadyListed);
  }
  std::string result, why;
  EXPECT_EQ(AddToProgramsText(true, "programs: gossamirex --root \\n\n", Stock, &result, &why),
            ListChange::Added);
}

// A file that cannot be read or made sense of is left as it was, with the
// reason; so is a missing one when the stock list cannot be had.
TEST_F(XScreenSaverList, AnOddFileIsLeftUntouchedWithTheReason) {
  struct Row {
    const char* name;
    std::string text;
    const char* reason;
  };
  const Row rows[] = {
      {"two lists", "programs: maze \\n\nprograms: blitspin \\n\n", "twice"},
      {"a list that never ends", "programs: \\\n  maze \\n\\\n", "end of the file"},
      {"not text", std::string("programs: maze \\n\n\0\1", 20), "not a text file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(user_, std::ios::binary | std::ios::trunc) << row.text;
    std::string message;
    EXPECT_EQ(Add(&message), ListChange::Refused);
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    EXPECT_NE(message.find(user_), std::string::npos) << message;
    EXPECT_EQ(Read(user_), row.text);
  }
  fs::remove(user_);

  // Not a regular file: a folder, and a pipe that must not be waited on.
  fs::create_directory(user_);
  std::string message;
  EXPECT_EQ(Add(&message), ListChange::Refused);
  EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
  fs::remove(user_);
  ASSERT_EQ(mkfifo(user_.c_str(), 0600), 0);
  EXPECT_EQ(Add(&message), ListChange::Refused);
  EXPECT_TRUE(fs::is_fifo(user_));
  fs::remove(user_);

  fs::remove(system_);
  EXPECT_EQ(Add(&message), ListChange::Refused);
  EXPECT_NE(message.find(system_), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(user_));
}

// Root run with the user's HOME (sudo -E) leaves the user a file of their
// own: owned as the file it replaces, or as the folder a new one goes in.
TEST_F(XScreenSaverList, RootKeepsTheListsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "an existing list" : "a new list");
    fs::remove(user_);
    ASSERT_EQ(chown(dir_.c_str(), Nobody, Nobody), 0);
    if (exists) {
      std::ofstream(user_) << "lock:\tFalse\n";
      ASSERT_EQ(chmod(user_.c_str(), 0640), 0);
      ASSERT_EQ(chown(user_.c_str(), Nobody, Nobody), 0);
    }
    std::string message;
    ASSERT_EQ(Add(&message), ListChange::Added) << message;
    struct stat status {};
    ASSERT_EQ(stat(user_.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, Nobody);
    EXPECT_EQ(status.st_gid, Nobody);
    EXPECT_EQ(status.st_mode & 07777, exists ? 0640u : 0644u);
    EXPECT_NE(Read(user_).find(Entry), std::string::npos);
  }
  ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
}

// Anyone but root can only make files of their own: another user's list
// would change hands, so it is left alone, with the reason.
TEST_F(XScreenSaverList, AnotherUsersListIsLeftToItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
  const std::string before = "lock:\tFalse\n";
  std::ofstream(user_) << before;
  ASSERT_EQ(chmod(user_.c_str(), 0644), 0);
  ASSERT_EQ(chown(dir_.c_str(), Nobody, Nobody), 0);
  const pid_t child = fork();
  if (child == 0) {
    std::string message;
    const bool dropped = setgid(Nobody) == 0 && setuid(Nobody) == 0;
    const bool refused = dropped && Add(&message) == ListChange::Refused &&
                         message.find("belongs to user 0") != std::string::npos;
    _exit(refused ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the list was not refused";
  ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
  EXPECT_EQ(Read(user_), before);
  struct stat info {};
  ASSERT_EQ(stat(user_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(FilesIn(dir_), 2) << "a temporary file was left";
}

// What a change between the reading and the rename does to the file. The
// hook runs just before the rename.
void (*Change)(const std::string& path) = nullptr;
int Calls = 0;
bool ChangeEachTime = false;

void BeforeRename(const std::string& path) {
  if (Calls++ == 0 || ChangeEachTime) Change(path);
}

void Append(const std::string& path) {
  std::ofstream(path, std::ios::app) << "*newLoginCommand:\tx" << Calls << "\n";
}

// The same size, the same inode: only the time tells, by a nanosecond (by
// a second on a file system that keeps no finer times).
void TouchOneNanosecondLater(const std::string& path) {
  struct stat info {}, after {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (++times[1].tv_nsec == 1000000000) times[1] = {times[1].tv_sec + 1, 0};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  if (after.st_mtim.tv_sec == info.st_mtim.tv_sec &&
      after.st_mtim.tv_nsec == info.st_mtim.tv_nsec) {
    times[1] = {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
}

// The same bytes and times in a new file renamed into place.
void ReplaceWithACopy(const std::string& path) {
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const std::string copy = path + ".copy";
  std::ofstream(copy) << Read(path);
  struct timespec times[2] = {info.st_atim, info.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
  ASSERT_EQ(rename(copy.c_str(), path.c_str()), 0);
}

TEST_F(XScreenSaverList, AListChangedBeforeTheRenameIsReadAgain) {
  const std::string before = "lock:\tFalse\n";
  const struct {
    const char* name;
    void (*change)(const std::string&);
    const char* kept;  // what the change put in the file
  } rows[] = {
      {"a line added", Append, "*newLoginCommand:\tx1\n"},
      {"touched a nanosecond later", TouchOneNanosecondLater, "lock:\tFalse\n"},
      {"replaced by a copy", ReplaceWithACopy, "lock:\tFalse\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(user_, std::ios::trunc) << before;
    Change = row.change;
    Calls = 0;
    ChangeEachTime = false;
    std::string message;
    ASSERT_EQ(AddToXScreenSaverFile(user_, system_, &message, BeforeRename), ListChange::Added)
        << message;
    EXPECT_EQ(Calls, 2) << "the change went unseen";
    const std::string after = Read(user_);
    EXPECT_NE(after.find(row.kept), std::string::npos) << after;
    EXPECT_NE(after.find(Entry), std::string::npos) << after;
  }
  // A file that changes every time is left as the last change made it.
  std::ofstream(user_, std::ios::trunc) << before;
  Change = Append;
  Calls = 0;
  ChangeEachTime = true;
  std::string message;
  EXPECT_EQ(AddToXScreenSaverFile(user_, system_, &message, BeforeRename), ListChange::Refused);
  EXPECT_NE(message.find("changed each time"), std::string::npos) << message;
  EXPECT_EQ(Read(user_).find(Entry), std::string::npos);
  EXPECT_NE(Read(user_).find("x" + std::to_string(Calls) + "\n"), std::string::npos);
  EXPECT_EQ(FilesIn(dir_), 2) << "a temporary file was left";
}

// sysfs says 4096 bytes and gives a few: what was read is not the file, and
// must not be written back as if it were.
TEST_F(XScreenSaverList, AShortReadIsAnError) {
  const char* shortFile = "/sys/devices/system/cpu/online";
  struct stat info {};
  if (stat(shortFile, &info) != 0 || static_cast<size_t>(info.st_size) <= Read(shortFile).size()) {
    GTEST_SKIP() << shortFile << " does not say it is larger than it is here";
  }
  fs::create_symlink(shortFile, user_);
  std::string message;
  EXPECT_EQ(Add(&message), ListChange::Refused);
  EXPECT_NE(message.find("short read"), std::string::npos) << message;
}

// A list kept elsewhere through a link stays a link, even before the file
// it names exists.
TEST_F(XScreenSaverList, AListThatIsALinkIsWrittenThroughIt) {
  fs::create_directory(dir_ + "/dotfiles");
  const std::string target = dir_ + "/dotfiles/xscreensaver";
  fs::create_symlink("dotfiles/xscreensaver", user_);
  std::string message;
  ASSERT_EQ(Add(&message), ListChange::Added) << message;
  EXPECT_TRUE(fs::is_symlink(user_));
  EXPECT_NE(Read(target).find(Entry), std::string::npos);
  ASSERT_EQ(Add(&message), ListChange::AlreadyListed) << message;
  EXPECT_TRUE(fs::is_symlink(user_));
}

}  // namespace

// `gossamire --add-to-xscreensaver` on the user's ~/.xscreensaver: a new file
// keeps every stock mode, an existing one gains one entry and nothing else,
// a second run changes nothing, and an odd file is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

}  // namespace

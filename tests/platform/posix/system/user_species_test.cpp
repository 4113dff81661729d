// The user's species folder: made safely, topped up with links to the
// shipped species, never replacing what the user put there.
#include "platform/posix/system/user_species.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks how a user's species folder is found, made and filled with symbolic links to shipped
// files. The tests that touch the disk build their own tree under /tmp, write short texts as
// species files, call the linking code, and then examine both the links themselves and what is
// read through them. ScopedVariable steers the folder look-up through the environment. Locals are
// destroyed in reverse order, so the variables declared after a tree are restored before that tree
// is removed.
struct TempFolder {
  std::string Path;
  TempFolder() {
    char pattern[] = "/tmp/gossamire_species_XXXXXX";
    // mkdtemp fills in the X's in place and returns null on failure, which leaves Path empty.
    const char* made = mkdtemp(pattern);
    Path = made ? made : "";
  }
  ~TempFolder() {
    const std::string command = "rm -rf '" + Path + "'";
    // An empty Path means nothing was made, so nothing is removed. rm deletes links without
    // following them.
    if (!Path.empty() && system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << Path;
  }
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Follows links, and gives an empty string for a file that can't be opened, a dangling link
// included.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// lstat looks at the link and not at its target, so a dangling link still counts; a missing path
// gives false.
bool IsLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  // readlink writes no terminating zero, so the length it returns sets the end of the string.
  return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
}

// Sets or clears an environment variable for one test, restoring it after.
struct ScopedVariable {
  std::string Name;
  // Keeps a variable that was set but empty apart from one that was not set, which Old alone can't
  // do.
  bool HadValue;
  std::string Old;
  ScopedVariable(const char* name, const char* value) : Name(name) {
    const char* old = getenv(name);
    HadValue = old != nullptr;
    // Copied before the variable changes, because setenv and unsetenv may invalidate the pointer
    // getenv gave.
    Old = old ? old : "";
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (HadValue) {
      setenv(Name.c_str(), Old.c_str(), 1);
    } else {
      unsetenv(Name.c_str());
    }
  }
};

TEST(UserSpecies, LinksMissingSpeciesAndKeepsTheUsersOwnFile) {
  TempFolder temp;
  const std::string shipped = temp.Path + "/shipped/";
  const std::string user = temp.Path + "/user/";
  ASSERT_EQ(mkdir(shipped.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
  Write(shipped + "Monarch.bfly", "shipped monarch");
  Write(shipped + "Swallowtail.bfly", "shipped swallowtail");
  ASSERT_EQ(mkdir((shipped + "folder").c_str(), 0700), 0);
  // Shares its name with a shipped species and is there before the first call, so linking meets a
  // taken name.
  Write(user + "Swallowtail.bfly", "the user's swallowtail");

  ASSERT_TRUE(LinkShippedSpecies(shipped, user));
  EXPECT_TRUE(IsLink(user + "Monarch.bfly"));
  EXPECT_EQ(LinkTarget(user + "Monarch.bfly"), shipped + "Monarch.bfly");
  EXPECT_EQ(Read(user + "Monarch.bfly"), "shipped monarch");
  EXPECT_FALSE(IsLink(user + "Swallowtail.bfly"));
  EXPECT_EQ(Read(user + "Swallowtail.bfly"), "the user's swallowtail");
  EXPECT_FALSE(IsLink(user + "folder")) << "only files are linked";

  // A species added by an upgrade reaches the user at the next look-up.
  Write(shipped + "Apollo.bfly", "shipped apollo");
  // The second call finds Monarch linked already and must still succeed while it adds Apollo.
  ASSERT_TRUE(LinkShippedSpecies(shipped, user));
  EXPECT_EQ(Read(user + "Apollo.bfly"), "shipped apollo");
}

TEST(UserSpecies, LeavesDanglingLinksAndFailsWithoutAShippedFolder) {
  TempFolder temp;
  const std::string shipped = temp.Path + "/shipped/";
  const std::string user = temp.Path + "/user/";
  ASSERT_EQ(mkdir(shipped.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
  Write(shipped + "Dropped.bfly", "dropped by an upgrade");
  ASSERT_TRUE(LinkShippedSpecies(shipped, user));
  // The user's link stays behind and now points at nothing. A check that followed links would take
  // the name for free.
  ASSERT_EQ(unlink((shipped + "Dropped.bfly").c_str()), 0);

  ASSERT_TRUE(LinkShippedSpecies(shipped, user));
  EXPECT_TRUE(IsLink(user + "Dropped.bfly"));
  // This folder was never made. The call reports failure, and the links from earlier calls stay.
  EXPECT_FALSE(LinkShippedSpecies(temp.Path + "/purged/", user));
  EXPECT_TRUE(IsLink(user + "Dropped.bfly"));
}

TEST(UserSpecies, DataHomeFollowsAbsoluteXdgDataHomeOnly) {
  const ScopedVariable home("HOME", "/home/someone");
  // Only an absolute value is used as it stands; an empty, relative or unset one falls back to
  // .local/share under HOME.
  const struct {
    const char* Value;
    const char* Expected;
  } rows[] = {{"/data/home", "/data/home"},
              {"", "/home/someone/.local/share"},
              {"relative/share", "/home/someone/.local/share"},
              {nullptr, "/home/someone/.local/share"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Value ? row.Value : "(unset)");
    const ScopedVariable data("XDG_DATA_HOME", row.Value);
    EXPECT_EQ(DataHomeFolder(), row.Expected);
  }
}

TEST(UserSpecies, MakesThePrivateFolderAndRefusesAPlantedLink) {
  TempFolder temp;
  const ScopedVariable data("XDG_DATA_HOME", (temp.Path + "/data").c_str());
  const std::string shipped = temp.Path + "/shipped/";
  ASSERT_EQ(mkdir(shipped.c_str(), 0700), 0);
  Write(shipped + "Monarch.bfly", "shipped monarch");

  // The path below goes through lib/.., which resolves only if lib exists.
  ASSERT_EQ(mkdir((temp.Path + "/lib").c_str(), 0700), 0);
  const std::string folder = UserSpeciesFolder(temp.Path + "/lib/../shipped/");
  EXPECT_EQ(folder, temp.Path + "/data/gossamire/BFlyData/");
  // The link has to hold the resolved path, without lib/.. in it. realpath also drops the trailing
  // slash, so the comparison adds one before the file name, and its result must be freed.
  char* resolved = realpath(shipped.c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(LinkTarget(folder + "Monarch.bfly"), std::string(resolved) + "/Monarch.bfly");
  free(resolved);
  struct stat info;
  ASSERT_EQ(lstat((temp.Path + "/data/gossamire").c_str(), &info), 0);
  // Group and others get no access to the folder made on the way to BFlyData.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(Read(folder + "Monarch.bfly"), "shipped monarch");

  // Someone else's folder planted as a link in the user folder's place.
  const std::string other = temp.Path + "/other";
  const std::string planted = temp.Path + "/planted";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((planted + "/gossamire").c_str(), 0700), 0);
  ASSERT_EQ(symlink(other.c_str(), (planted + "/gossamire/BFlyData").c_str()), 0);
  // Overrides the earlier value for the rest of the test and is destroyed first, so data then
  // restores what was set before the test.
  const ScopedVariable plantedData("XDG_DATA_HOME", planted.c_str());
  // An empty string is the refusal: the last folder is a link, even though it leads to a usable
  // folder of the same user.
  EXPECT_EQ(UserSpeciesFolder(shipped), "");
  EXPECT_FALSE(IsLink(other + "/Monarch.bfly")) << "nothing is linked through a planted link";
  EXPECT_FALSE(MakeOwnFolder("relative/folder/"));
}

}  // namespace

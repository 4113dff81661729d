// A fixture that gives each test its own registry store file, home folder
// and current directory, and puts everything back afterwards.
#ifndef GOSSAMIRE_TESTS_SETTINGS_STORE_FIXTURE_H
#define GOSSAMIRE_TESTS_SETTINGS_STORE_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/host_contract.h"
#include "tests/support/temp_folder.h"

// The environment and the current directory belong to the whole process, so SetUp records them
// before pointing the variables at a temporary folder, and TearDown puts them back. SetUp picks
// the store's path without writing the file; a test that needs contents calls WriteStore first.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousCwd = cwd;
    for (const char* name :
         {GOSSAMIRE_REGISTRY_VARIABLE, "HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) {
      const char* value = getenv(name);
      // An unset variable is kept as nullopt, apart from one set to empty text, so TearDown knows
      // whether to unset it or set it.
      saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    store = (temp.Path() / "registry.reg").string();
    home = (temp.Path() / "home").string();
    temp.AddFolder("home");
    setenv(GOSSAMIRE_REGISTRY_VARIABLE, store.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }

  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp; an empty previousCwd then
    // means there is no folder to return to.
    if (!previousCwd.empty()) {
      EXPECT_EQ(chdir(previousCwd.c_str()), 0);
    }
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  void WriteStore(const std::string& text) const {
    std::ofstream(store, std::ios::binary) << text;
  }

  std::string ReadStore() const {
    // A missing store reads as an empty string, the same as an empty file.
    std::ifstream in(store, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A store in the registry editor's format holding the Gossamire key with
  // the given value lines.
  static std::string GossamireStore(const std::string& valueLines) {
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n" + valueLines;
  }

  TempFolder temp;
  std::string store;
  std::string home;
  std::string previousCwd;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

#endif

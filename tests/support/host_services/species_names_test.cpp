// The species of a data folder by name: what is listed, and which names
// find which file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/host_services/species_names.h"
#include "tests/scene/species_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

// Binary mode writes the bytes unchanged, and the unnamed stream is closed before the function
// returns.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

void WriteSpecies(const std::string& path, const std::string& name) {
  const Bytes bytes = SpeciesBytes(WingedModel(), 1, name);
  // Built from a range, not a C string, so zero bytes in the data are kept.
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Only valid data files are listed, each with the name in its header.
TEST(SpeciesNames, ListsTheValidDataFilesWithTheirNames) {
  TempFolder dir;
  WriteSpecies(dir.Folder() + "GOT-F.bfly", "Monarch");
  WriteSpecies(dir.Folder() + "b.bfly", "Swallowtail");
  // This file has valid data under the wrong extension and the next has the right extension with
  // invalid data, so each must be left out for its own reason.
  WriteSpecies(dir.Folder() + "c.txt", "Not Data");
  WriteFile(dir.Folder() + "junk.bfly", "not a data file");
  std::vector<SpeciesName> listed = ListSpecies(dir.Folder());
  std::vector<std::string> seen;
  for (const SpeciesName& one : listed) seen.push_back(one.Name + "|" + one.File);
  // Sorted so that the test does not depend on the order in which the folder is read.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Monarch|GOT-F.bfly", "Swallowtail|b.bfly"}));
  EXPECT_TRUE(ListSpecies(dir.Folder() + "missing/").empty());
}

// "Monarch" is the first entry's species name and also the second entry's file name without its
// extension; the first entry has to win, in any case.
TEST(SpeciesNames, FindsBySpeciesNameOrFileNameInAnyCase) {
  const std::vector<SpeciesName> species = {
      {"Monarch", "GOT-F.bfly"}, {"Swallowtail", "monarch.bfly"}, {"Blue", "x.y.bfly"}};
  struct Row {
    const char* Wanted;
    const char* File;  // null: not found
  };
  // Names must match whole: "Monarc", "GOT-F.bf" and "Blue " find nothing. Only the last extension
  // may be left off, so "x.y" finds x.y.bfly and "x" does not.
  const Row rows[] = {
      {"Monarch", "GOT-F.bfly"},   {"MONARCH", "GOT-F.bfly"},  {"got-f", "GOT-F.bfly"},
      {"GOT-F.BFLY", "GOT-F.bfly"}, {"swallowtail", "monarch.bfly"},
      {"monarch.bfly", "monarch.bfly"}, {"x.y", "x.y.bfly"}, {"blue", "x.y.bfly"},
      {"Monarc", nullptr},          {"GOT-F.bf", nullptr},       {"x", nullptr},
      {"", nullptr},                {"Blue ", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Wanted);
    // A marker value, to show that a failed search leaves the output untouched.
    std::string file = "unchanged";
    EXPECT_EQ(FindSpecies(species, row.Wanted, &file), row.File != nullptr);
    EXPECT_EQ(file, row.File ? row.File : "unchanged");
  }
}

}  // namespace

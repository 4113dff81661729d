// The README's table of the settings store against the store's own list: the
// same values, each with its type, range and default, and the list against
// what saving writes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/stored_values.h"
#include "tests/settings/store_fixture.h"

namespace {

// The second to fourth cells of a row. The type and range keep their text as written, while the
// default has lost its backquotes.
struct TableRow {
  std::string type, range, defaultText;
};

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// "`x`" -> "x"; other text as it is.
std::string Unquote(const std::string& cell) {
  // The size check keeps a lone backquote from counting as both the opening and the closing one.
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
    return cell.substr(1, cell.size() - 2);
  }
  return cell;
}

// The rows of the table that follows the marker line, by value name.
std::map<std::string, TableRow> ReadmeTable(std::string* problem) {
  // If the file cannot be opened, the loop ends at once and the map stays empty, so the test
  // reports each stored value as left out.
  std::ifstream in(GOSSAMIRE_README);
  std::map<std::string, TableRow> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.find("<!-- settings store table -->") != std::string::npos) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // The first line without a leading bar ends the table, so the table must start right below the
    // marker, with no blank line between.
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    // Dropping the leading bar avoids an empty first cell. The closing bar adds none either, so
    // "|a|b|c|d|e|" splits into exactly five cells.
    std::stringstream cellText(line.substr(1));
    std::string cell;
    while (std::getline(cellText, cell, '|')) cells.push_back(Trim(cell));
    if (cells.size() < 5) {
      *problem += "a row of fewer than five cells: " + line + "\n";
      continue;
    }
    const std::string name = Unquote(cells[0]);
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') continue;  // head, rule
    const std::string bare = name.substr(1, name.size() - 2);
    if (rows.count(bare)) *problem += "a value twice: " + bare + "\n";
    // For a repeated name the later row wins, but the problem text has already recorded it and
    // fails the test.
    rows[bare] = {cells[1], cells[2], Unquote(cells[3])};
  }
  return rows;
}

TEST(ReadmeSettingsTable, ListsEveryStoredValueWithItsTypeRangeAndDefault) {
  std::string problem;
  const std::map<std::string, TableRow> table = ReadmeTable(&problem);
  EXPECT_EQ(problem, "");
  std::set<std::string> listed;
  for (const StoredValue* value : StoredValues) {
    SCOPED_TRACE(value->Name);
    listed.insert(value->Name);
    const auto row = table.find(value->Name);
    if (row == table.end()) {
      ADD_FAILURE() << "the README's table leaves out \"" << value->Name << "\"";
      continue;
    }
    if (value->Type == StoredType::Dword) {
      EXPECT_EQ(row->second.type, "REG_DWORD");
      // A range of two neighbouring numbers reads "0 or 1", a wider one such as 5 and 100 reads "5
      // to 100".
      const std::string joiner = value->Most - value->Least == 1 ? " or " : " to ";
      EXPECT_EQ(row->second.range,
                std::to_string(value->Least) + joiner + std::to_string(value->Most));
      EXPECT_EQ(row->second.defaultText, std::to_string(value->Default));
    } else {
      EXPECT_EQ(row->second.type, "REG_SZ");
      EXPECT_NE(row->second.range.find("up to 259 bytes"), std::string::npos)
          << row->second.range;
      // A value without a fixed default text has nothing to compare, so its cell in the README
      // goes unchecked.
      if (value->DefaultText) {
        EXPECT_EQ(row->second.defaultText, value->DefaultText);
      }
    }
  }
  // The opposite direction: a row for a value that the list no longer has fails here.
  for (const auto& [name, row] : table) {
    EXPECT_TRUE(listed.count(name)) << "the README's table has \"" << name
                                    << "\", which the store does not hold";
  }
}

// Every value saving writes is in the list, marked as saved, and the others
// are not written.
class StoredValuesTest : public StoreTest {};

TEST_F(StoredValuesTest, SavingWritesTheValuesMarkedSaved) {
  std::memset(&Settings, 0, sizeof Settings);
  std::strcpy(Settings.BGPath, "/pictures/");
  std::strcpy(Settings.SelectedBFly, "a.bfly");
  std::strcpy(Settings.BFlyPath, "/species/");
  SaveSettings();
  std::set<std::string> written;
  std::stringstream lines(ReadStore());
  std::string line;
  while (std::getline(lines, line)) {
    // For "BFlySize"=dword:... the second quote is at index 9, so the eight characters from index
    // 1 are taken. The header and the key line do not start with a quote and are passed over.
    if (line.size() > 1 && line[0] == '"') written.insert(line.substr(1, line.find('"', 1) - 1));
  }
  std::set<std::string> saved;
  for (const StoredValue* value : StoredValues) {
    if (value->Saved) saved.insert(value->Name);
  }
  // Comparing whole sets fails both for a value written without its mark and for a marked value
  // that is not written.
  EXPECT_EQ(written, saved);
}

}  // namespace

#include "hosts/xscreensaver/xscreensaver_list.h"

#include <vector>

#include "support/host_services/user_file.h"

namespace {

// Replacing a file that keeps changing under us is given up after this many
// reads.
constexpr int MostAttempts = 3;

struct Line {
  size_t Begin, End;  // End is the '\n' (or the text's end)
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back({begin, end});
    begin = end + 1;
  }
  return lines;
}

bool Continues(const std::string& text, Line line) {
  return line.End > line.Begin && text[line.End - 1] == '\\';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Where the value starts on a "programs:" (or "*programs:") line; npos else.
size_t ProgramsValueStart(const std::string& text, Line line) {
  size_t at = line.Begin;
  while (at < line.End && IsBlank(text[at])) ++at;
  if (at < line.End && text[at] == '*') ++at;
  static const char Key[] = "programs";
  if (text.compare(at, sizeof Key - 1, Key) != 0) return std::string::npos;
  at += sizeof Key - 1;
  while (at < line.End && IsBlank(text[at])) ++at;
  return at < line.End && text[at] == ':' ? at + 1 : std::string::npos;
}

struct Programs {
  bool Found = false;
  size_t ValueStart = 0;  // just after the colon
  size_t ValueEnd = 0;    // end of the resource's last line
};

// The one programs resource of a resource file's text; false for a text
// with two, or one whose continued lines run off the end.
bool FindPrograms(const std::string& text, Programs* programs, std::string* why) {
  const std::vector<Line> lines = SplitLines(text);
  bool continued = false;  // the line before ends in a backslash
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool starts = !continued;
    continued = Continues(text, lines[i]);
    const size_t value = starts ? ProgramsValueStart(text, lines[i]) : std::string::npos;
    if (value == std::string::npos) continue;
    if (programs->Found) {
      *why = "it sets the programs list twice";
      return false;
    }
    size_t last = i;
    while (last < lines.size() && Continues(text, lines[last])) ++last;
    if (last == lines.size()) {
      *why = "its programs list runs on to the end of the file";
      return false;
    }
    *programs = {true, value, lines[last].End};
    i = last;
    continued = false;
  }
  return true;
}

// The list's entries: the value with its line continuations joined, split
// at each "\n".
std::vector<std::string> Entries(const std::string& text, const Programs& programs) {
  std::string joined;
  for (size_t at = programs.ValueStart; at < programs.ValueEnd; ++at) {
    if (text[at] == '\\' && at + 1 < programs.ValueEnd && text[at + 1] == '\n') {
      ++at;  // a continuation
    } else {
      joined += text[at];
    }
  }
  std::vector<std::string> entries;
  size_t begin = 0;
  for (;;) {
    const size_t end = joined.find("\\n", begin);
    entries.push_back(joined.substr(begin, end == std::string::npos ? end : end - begin));
    if (end == std::string::npos) break;
    begin = end + 2;
  }
  return entries;
}

// An entry is [-] ["Name"] [visual:] command: whether the command's program
// is Gossamire (by its bare name or by a path).
bool RunsGossamire(const std::string& entry) {
  size_t at = 0;
  auto skipBlanks = [&] { while (at < entry.size() && (IsBlank(entry[at]))) ++at; };
  skipBlanks();
  if (at < entry.size() && entry[at] == '-') ++at, skipBlanks();
  if (at < entry.size() && entry[at] == '"') {
    const size_t close = entry.find('"', at + 1);
    if (close == std::string::npos) return false;
    at = close + 1;
    skipBlanks();
  }
  size_t word = at;
  while (word < entry.size() && !IsBlank(entry[word]) && entry[word] != ':') ++word;
  if (word < entry.size() && entry[word] == ':') at = word + 1, skipBlanks();
  size_t end = at;
  while (end < entry.size() && !IsBlank(entry[end])) ++end;
  const std::string program = entry.substr(at, end - at);
  const size_t slash = program.rfind('/');
  return program.substr(slash == std::string::npos ? 0 : slash + 1) == "gossamire";
}

bool HasContent(const std::string& text, size_t begin, size_t end) {
  for (size_t at = begin; at < end; ++at) {
    if (!IsBlank(text[at]) && text[at] != '\\' && text[at] != '\n') return true;
  }
  return false;
}

// What goes after a list's last line so that Gossamire follows its last entry.
std::string Addition(const std::string& text, const Programs& programs) {
  // Past blank lines and continuations to the last entry's end.
  size_t end = programs.ValueEnd;
  while (end > programs.ValueStart &&
         (IsBlank(text[end - 1]) || text[end - 1] == '\n' || text[end - 1] == '\\')) {
    --end;
  }
  const bool closed = end - programs.ValueStart >= 2 && text.compare(end - 2, 2, "\\n") == 0;
  const bool separate = HasContent(text, programs.ValueStart, programs.ValueEnd) && !closed;
  return std::string(separate ? " \\n" : "") + "\\\n" + GossamireProgramsEntry;
}

// A new list: the system's stock list with Gossamire after it.
bool StockListWithGossamire(const std::string& systemText, std::string* list, std::string* why) {
  Programs stock;
  if (!FindPrograms(systemText, &stock, why) || !stock.Found) {
    if (!stock.Found && why->empty()) *why = "no stock list of XScreenSaver's to start from";
    return false;
  }
  *list = "programs:" +
          systemText.substr(stock.ValueStart, stock.ValueEnd - stock.ValueStart) +
          Addition(systemText, stock) + "\n";
  return true;
}


}  // namespace

ListChange AddToProgramsText(bool exists, const std::string& userText,
                             const std::string& systemText, std::string* result,
                             std::string* why) {
  if (!exists) {
    return StockListWithGossamire(systemText, result, why) ? ListChange::Added
                                                           : ListChange::Refused;
  }
  Programs programs;
  if (!FindPrograms(userText, &programs, why)) return ListChange::Refused;
  if (!programs.Found) {
    // The file keeps the stock list until it names one: it gains that list.
    std::string list;
    if (!StockListWithGossamire(systemText, &list, why)) return ListChange::Refused;
    const bool closed = userText.empty() || userText.back() == '\n';
    *result = userText + (closed ? "" : "\n") + list;
    return ListChange::Added;
  }
  for (const std::string& entry : Entries(userText, programs)) {
    if (RunsGossamire(entry)) return ListChange::AlreadyListed;
  }
  *result = userText;
  result->insert(programs.ValueEnd, Addition(userText, programs));
  return ListChange::Added;
}

ListChange AddToXScreenSaverFile(const std::string& userFile, const std::string& systemFile,
                                 std::string* message, ListHook beforeRename) {
  for (int attempt = 0; attempt < MostAttempts; ++attempt) {
    UserFileVersion user, system;
    std::string text, why;
    if (!ReadUserFile(userFile, &user, &why)) {
      *message = "left " + userFile + " untouched: " + why;
      return ListChange::Refused;
    }
    // The stock list is needed only when the user's file has none.
    std::string ignored;
    if (!ReadUserFile(systemFile, &system, &ignored)) system.Text.clear();
    const ListChange change = AddToProgramsText(user.Exists, user.Text, system.Text, &text, &why);
    if (change == ListChange::Refused) {
      if (why.find("stock list") != std::string::npos) why += " (" + systemFile + ")";
      *message = "left " + userFile + " untouched: " + why;
      return change;
    }
    if (change == ListChange::AlreadyListed) {
      *message = userFile + " already lists Gossamire: nothing changed";
      return change;
    }
    const UserFileReplaced replaced = ReplaceUserFile(userFile, user, text, beforeRename, &why);
    if (replaced == UserFileReplaced::Failed) {
      *message = "left " + userFile + " untouched: it cannot be written (" + why + ")";
      return ListChange::Refused;
    }
    if (replaced == UserFileReplaced::Done) {
      *message = user.Exists ? "added Gossamire to the display modes in " + userFile
                             : "wrote " + userFile +
                                   ": XScreenSaver's stock display modes and Gossamire after them";
      return change;
    }
    // Changed meanwhile (XScreenSaver saved its settings, say): start again
    // from the file as it is now.
  }
  *message = "left " + userFile + " untouched: it changed each time between reading it and " +
             "replacing it (" + std::to_string(MostAttempts) + " tries); run this again";
  return ListChange::Refused;
}

#include "hosts/xscreensaver/xscreensaver_list.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/system/bounded_file.h"
#include "platform/posix/system/linked_file.h"

namespace {

// Far beyond any real settings file; a bigger one is no settings file.
constexpr size_t MaxFileBytes = 1 << 20;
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

// A file as it was read: its text and what tells that version of it from a
// later one.
struct ReadVersion {
  bool Exists = false;
  std::string Text;
  struct stat Status {};
};

std::string ReadFailure(FileRead result) {
  switch (result) {
    case FileRead::Unreadable: return std::strerror(errno);
    case FileRead::TooLarge: return "larger than any settings file";
    case FileRead::Shrank: return "it shrank while it was read (a short read)";
    default: return FileReadText(result);
  }
}

// The whole of a file that must be a regular file of text; error says why not.
bool ReadTextFile(const std::string& path, ReadVersion* file, std::string* error) {
  *file = ReadVersion{};
  FileRead result;
  const int fd = OpenRegularFile(path.c_str(), &result, &file->Status);
  if (fd < 0 && result == FileRead::Missing) return true;
  file->Exists = true;
  uint8_t* data = nullptr;
  size_t size = 0;
  if (fd >= 0) {
    result = ReadOpenFile(fd, MaxFileBytes, &data, &size);
    const int reason = errno;
    close(fd);
    errno = reason;
  }
  if (result != FileRead::Read) {
    *error = ReadFailure(result);
    return false;
  }
  file->Text.assign(reinterpret_cast<const char*>(data), size);
  std::free(data);
  if (file->Text.find('\0') != std::string::npos) {
    *error = "not a text file";
    return false;
  }
  return true;
}

// Whether the file at path is still the version read: a save from
// XScreenSaver's own settings meanwhile must not be lost.
bool Unchanged(const std::string& path, const ReadVersion& read) {
  struct stat now;
  if (stat(path.c_str(), &now) != 0) return !read.Exists && errno == ENOENT;
  const struct stat& then = read.Status;
  return read.Exists && now.st_dev == then.st_dev && now.st_ino == then.st_ino &&
         now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

std::string UserName(uid_t uid) {
  const passwd* user = getpwuid(uid);
  std::string name = "user " + std::to_string(uid);
  if (user && user->pw_name) name += std::string(" (") + user->pw_name + ")";
  return name;
}

// Who owns the new file. Root (a run under sudo -E, with the user's HOME)
// gives it the owner of the file it replaces, or of the folder it is made
// in, so that the user keeps a file of their own. Anyone else can only make
// files of their own, and so never replaces another user's file.
bool NewOwner(const std::string& target, const ReadVersion& read, uid_t* uid, gid_t* gid,
              std::string* error) {
  struct stat folder;
  const struct stat* owner = &read.Status;
  if (!read.Exists) {
    if (stat(FolderOfPath(target).c_str(), &folder) != 0) {
      *error = std::strerror(errno);
      return false;
    }
    owner = &folder;
  }
  *uid = owner->st_uid;
  *gid = owner->st_gid;
  if (geteuid() == 0 || !read.Exists || owner->st_uid == geteuid()) return true;
  *error = "it belongs to " + UserName(owner->st_uid) + ", not to " + UserName(geteuid());
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  size_t put = 0;
  while (put < text.size()) {
    const ssize_t n = write(fd, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    put += static_cast<size_t>(n);
  }
  return true;
}

enum class Replaced { Done, Changed, Failed };

// Writes text beside the file (a symbolic link's target, made when missing)
// and renames it into place, so that XScreenSaver never reads half a file;
// unless the file is no longer the version read.
Replaced ReplaceFile(const std::string& path, const ReadVersion& read, const std::string& text,
                     ListHook beforeRename, std::string* error) {
  std::string target;
  uid_t uid;
  gid_t gid;
  if (!FollowLinks(path, &target)) {
    *error = "its symbolic links lead nowhere";
    return Replaced::Failed;
  }
  if (!NewOwner(target, read, &uid, &gid, error)) return Replaced::Failed;
  std::string temporary = target + ".gossamire-XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return Replaced::Failed;
  }
  const mode_t mode = read.Exists ? (read.Status.st_mode & 07777) : 0644;
  // The owner first: a change of owner clears the set-user-id bits.
  const bool filled = WriteAll(fd, text) && (geteuid() != 0 || fchown(fd, uid, gid) == 0) &&
                      fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (!filled) *error = std::strerror(errno);
  const bool written = close(fd) == 0 && filled;
  if (filled && !written) *error = std::strerror(errno);
  if (written && beforeRename) beforeRename(path);
  const bool same = written && Unchanged(path, read);
  if (same && rename(temporary.c_str(), target.c_str()) == 0) return Replaced::Done;
  if (same) *error = std::strerror(errno);
  unlink(temporary.c_str());
  return written && !same ? Replaced::Changed : Replaced::Failed;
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
    ReadVersion user, system;
    std::string text, why;
    if (!ReadTextFile(userFile, &user, &why)) {
      *message = "left " + userFile + " untouched: " + why;
      return ListChange::Refused;
    }
    // The stock list is needed only when the user's file has none.
    std::string ignored;
    if (!ReadTextFile(systemFile, &system, &ignored)) system.Text.clear();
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
    const Replaced replaced = ReplaceFile(userFile, user, text, beforeRename, &why);
    if (replaced == Replaced::Failed) {
      *message = "left " + userFile + " untouched: it cannot be written (" + why + ")";
      return ListChange::Refused;
    }
    if (replaced == Replaced::Done) {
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

/*
 * Cuts the text at newlines and tries each piece as a pictures entry, a later match replacing an
 * earlier one.
 */
#include "platform/posix/system/user_dirs.h"

namespace {

// The folder a "XDG_PICTURES_DIR=..." line names: "$HOME/..." or an
// absolute path in double quotes; empty for any other line.
std::string PicturesFromLine(const std::string& line, const std::string& home) {
  static const char Key[] = "XDG_PICTURES_DIR=\"";
  const size_t start = line.find_first_not_of(" \t");
  // sizeof Key counts the closing null, hence the - 1; a line commented out with # fails this
  // compare too.
  if (start == std::string::npos || line.compare(start, sizeof Key - 1, Key) != 0) return "";
  const size_t open = start + sizeof Key - 1;
  const size_t close = line.find('"', open);
  if (close == std::string::npos) return "";
  const std::string value = line.substr(open, close - open);
  // With home /home/a, "$HOME/Pics" gives /home/a/Pics.
  if (value.compare(0, 5, "$HOME") == 0) return home + value.substr(5);
  return !value.empty() && value[0] == '/' ? value : "";
}

}  // namespace

std::string PicturesFromUserDirsText(const std::string& text, const std::string& home) {
  std::string found;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string folder = PicturesFromLine(text.substr(begin, end - begin), home);
    if (!folder.empty()) found = folder;
    // After a last line without a newline this is size + 1, which ends the loop.
    begin = end + 1;
  }
  return found;
}

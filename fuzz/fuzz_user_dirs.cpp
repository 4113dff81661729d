// The user-dirs file's text on arbitrary bytes: the pictures folder it
// names is empty or absolute, and never holds a line break.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/system/user_dirs.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string folder = PicturesFromUserDirsText(text, "/home/someone");
  Require(folder.empty() || folder[0] == '/');
  Require(folder.find('\n') == std::string::npos);
  Require(folder.size() <= size + 13);  // at most "$HOME" replaced by the home
  return 0;
}

// The settings store on arbitrary bytes: put in a file in memory and read
// back through the bounded reader as the store is, then parsed, looked up,
// changed and written back. What is written reads back to the same values
// and, once written, writes itself unchanged.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/settings/registry_file.h"
#include "platform/posix/settings/store_file.h"
#include "platform/posix/system/bounded_file.h"

namespace {

const char Key[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";
const char* const Names[] = {"BFlySize", "MaxBFly", "BGPath", "Selected BFly", ""};

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The bytes as a file, read back whole; false when the file cannot be made.
bool ThroughAFile(const uint8_t* data, std::size_t size, std::string* text) {
  const int fd = memfd_create("fuzz-store", MFD_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  const FileRead read =
      ReadBoundedText("/proc/self/fd/" + std::to_string(fd), StoreSizeLimit, text);
  close(fd);
  if (!written) return false;
  // Exactly the bytes, or refused as the store refuses a file too large.
  Require(read == (size > StoreSizeLimit ? FileRead::TooLarge : FileRead::Read));
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Require(read != FileRead::Read || *text == bytes);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string stored;
  if (!ThroughAFile(data, size, &stored)) return 0;
  RegistryFile file;
  file.Parse(stored);
  RegistryValue value;
  for (const char* name : Names) file.FindValue(Key, name, &value);

  // A save: the values the dialog writes, one of them with bytes that need
  // escaping, then the text as it would go to the disk.
  RegistryValue number;
  number.Type = RegistryTypeDword;
  number.Data.assign("\x46\0\0\0", 4);
  RegistryValue text;
  text.Type = RegistryTypeString;
  text.Data = "C:\\a \"b\"\\";
  file.AddKey(Key);
  file.SetValue(Key, "BFlySize", number);
  file.SetValue(Key, "BGPath", text);
  const std::string written = file.Format();

  RegistryFile again;
  again.Parse(written);
  Require(again.FindValue(Key, "BFlySize", &value) && value.Type == number.Type &&
          value.Data == number.Data);
  Require(again.FindValue(Key, "BGPath", &value) && value.Type == text.Type &&
          value.Data == text.Data);
  Require(again.Format() == written);
  return 0;
}

// The settings store's text on arbitrary bytes: parsed, looked up, changed
// and written back. What is written reads back to the same values and, once
// written, writes itself unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/settings/registry_file.h"

namespace {

const char Key[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";
const char* const Names[] = {"BFlySize", "MaxBFly", "BGPath", "Selected BFly", ""};

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  RegistryFile file;
  file.Parse(std::string(reinterpret_cast<const char*>(data), size));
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

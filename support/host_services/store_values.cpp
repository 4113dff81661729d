/*
 * Builds the settings text through the backend's own store reader and registry file type, without
 * writing anything to disk.
 */
#include "support/host_services/store_values.h"

#include "platform/posix/settings/registry_file.h"
#include "platform/posix/settings/store_file.h"

namespace {

const char SettingsKey[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";

RegistryValue AsRegistryValue(const StoreValue& value) {
  RegistryValue data;
  if (value.IsText) {
    data.Type = RegistryTypeString;
    data.Data = value.Text;
  } else {
    data.Type = RegistryTypeDword;
    // The number goes in as its four bytes in memory order: 1 is 01 00 00 00 on a little-endian
    // machine.
    data.Data.assign(reinterpret_cast<const char*>(&value.Number), sizeof value.Number);
  }
  return data;
}

}  // namespace

std::string ReadUserStore() {
  std::string text;
  ReadStoreFile(StoreFilePath(), &text);
  return text;
}

std::string StoreTextWith(const std::string& storeText, const std::vector<StoreValue>& values) {
  RegistryFile file;
  // An empty store is parsed as a bare header.
  file.Parse(storeText.empty() ? "REGEDIT4\r\n\r\n" : storeText);
  for (const StoreValue& value : values) file.SetValue(SettingsKey, value.Name, AsRegistryValue(value));
  return file.Format();
}

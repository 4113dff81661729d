/*
 * Finds the settings store's path and reads its text, folding the file reader's detailed results
 * into three.
 */
#include "platform/posix/settings/store_file.h"

#include "platform/host_contract.h"
#include "platform/posix/system/bounded_file.h"
#include "platform/posix/system/user_folders.h"

StoreRead ReadStoreFile(const std::string& path, std::string* text) {
  switch (ReadBoundedText(path, StoreSizeLimit, text)) {
    case FileRead::Read: return StoreRead::Read;
    case FileRead::Missing: return StoreRead::Missing;
    // Too large, not regular, shrunk or stopped midway: none of these is reported as a missing
    // store.
    default: return StoreRead::Unreadable;
  }
}

std::string StoreFilePath() {
  const std::string path = EnvironmentPath(GOSSAMIRE_REGISTRY_VARIABLE);
  // An unset variable and an empty one both give an empty path here.
  if (!path.empty()) return path;
  return ConfigFolder() + "/gossamire/registry.reg";
}

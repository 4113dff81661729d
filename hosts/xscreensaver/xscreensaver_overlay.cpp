#include "hosts/xscreensaver/xscreensaver_overlay.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "module/gossamire.h"
#include "platform/posix/settings/registry_file.h"
#include "platform/posix/settings/store_file.h"

namespace {

const char SettingsKey[] = "HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire";

// The whole store, or empty when it is missing, unreadable, not a regular
// file or too large (the module would then see its defaults too).
std::string ReadStore(const std::string& path) {
  std::string text;
  ReadStoreFile(path, &text);
  return text;
}

void SetDword(RegistryFile* file, const char* name, long value) {
  RegistryValue data;
  data.Type = RegistryTypeDword;
  const uint32_t dword = static_cast<uint32_t>(value);
  data.Data.assign(reinterpret_cast<const char*>(&dword), sizeof dword);
  file->SetValue(SettingsKey, name, data);
}

void SetString(RegistryFile* file, const char* name, const std::string& text) {
  RegistryValue data;
  data.Type = RegistryTypeString;
  data.Data = text;
  file->SetValue(SettingsKey, name, data);
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t length = std::strlen(tail);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, tail) == 0;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string OverlayStoreText(const std::string& storeText, const SettingsOverlay& overlay) {
  RegistryFile file;
  file.Parse(storeText.empty() ? "REGEDIT4\r\n\r\n" : storeText);
  if (overlay.Count >= 0) SetDword(&file, "MaxBFly", overlay.Count);
  if (overlay.Size >= 0) SetDword(&file, "BFlySize", overlay.Size);
  if (overlay.Speed >= 0) SetDword(&file, "FlySpeed", overlay.Speed);
  if (overlay.Shadows >= 0) SetDword(&file, "WantShadow", overlay.Shadows);
  if (overlay.Backdrop >= 0) SetDword(&file, "BGType", overlay.Backdrop);
  if (!overlay.Folder.empty()) SetString(&file, "BGPath", overlay.Folder);
  if (overlay.Species == "random") {
    SetDword(&file, "MixBFly", 0);
  } else if (!overlay.Species.empty()) {
    SetDword(&file, "MixBFly", 1);
    SetString(&file, "Selected BFly",
              EndsWith(overlay.Species, ".bfly") ? overlay.Species : overlay.Species + ".bfly");
  }
  return file.Format();
}

bool ApplySettingsOverlay(const SettingsOverlay& overlay, int* fd, std::string* error) {
  *fd = -1;
  if (overlay.Empty()) return true;
  const std::string text = OverlayStoreText(ReadStore(StoreFilePath()), overlay);
  // A file in memory that vanishes with the process, however it ends: no
  // copy of the user's settings is ever left in a temporary folder.
  const int file = memfd_create("gossamire-run-settings", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) {
    *error = std::string("cannot hold the run's settings in memory: ") + strerror(errno);
    return false;
  }
  // Sealed once written: the module only reads it.
  const bool written =
      WriteAll(file, text) &&
      fcntl(file, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0;
  const std::string name = "/proc/self/fd/" + std::to_string(file);
  if (!written || setenv(GOSSAMIRE_REGISTRY_VARIABLE, name.c_str(), 1) != 0) {
    *error = std::string("cannot write the run's settings: ") + strerror(errno);
    close(file);
    return false;
  }
  *fd = file;
  return true;
}

void RemoveSettingsOverlay(int fd) {
  if (fd >= 0) close(fd);
}

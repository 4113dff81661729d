/*
 * Makes a one-run copy of the user's settings with the command line's values merged in, and points
 * the module at it through an environment variable. ApplySettingsOverlay reads the user's store,
 * OverlayStoreText turns the overlay's given fields into StoreValues for StoreTextWith to merge,
 * and the text goes into a memory file. The exported path names the open descriptor, so that must
 * stay open until the module has read the store; RemoveSettingsOverlay then closes it.
 */
#include "hosts/xscreensaver/xscreensaver_overlay.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module/gossamire.h"
#include "support/host_services/store_values.h"

namespace {

StoreValue Dword(const char* name, long value) {
  StoreValue dword;
  dword.Name = name;
  dword.Number = static_cast<uint32_t>(value);
  return dword;
}

StoreValue Text(const char* name, const std::string& text) {
  StoreValue string;
  string.Name = name;
  string.IsText = true;
  string.Text = text;
  return string;
}

// The length test comes first so that the pointer never starts before the text. Case is ignored,
// so "Blue.BFLY" needs no second extension.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t length = std::strlen(tail);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, tail) == 0;
}

// write may take only part of the text, so each pass resumes at done. An interrupted call is
// retried, but a return of 0 counts as failure, as retrying it might never end.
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
  std::vector<StoreValue> values;
  // A negative number means not given, so 0 is a real value: Shadows of 0 writes WantShadow 0,
  // while -1 adds nothing.
  if (overlay.Count >= 0) values.push_back(Dword("MaxBFly", overlay.Count));
  if (overlay.Size >= 0) values.push_back(Dword("BFlySize", overlay.Size));
  if (overlay.Speed >= 0) values.push_back(Dword("FlySpeed", overlay.Speed));
  if (overlay.Shadows >= 0) values.push_back(Dword("WantShadow", overlay.Shadows));
  if (overlay.Backdrop >= 0) values.push_back(Dword("BGType", overlay.Backdrop));
  if (!overlay.Folder.empty()) values.push_back(Text("BGPath", overlay.Folder));
  if (overlay.Species == "random") {
    values.push_back(Dword("MixBFly", 0));
  } else if (!overlay.Species.empty()) {
    values.push_back(Dword("MixBFly", 1));
    // "monarch" is stored as "monarch.bfly"; a name that already has the extension is kept as
    // typed.
    values.push_back(Text("Selected BFly", EndsWith(overlay.Species, ".bfly")
                                               ? overlay.Species
                                               : overlay.Species + ".bfly"));
  }
  return StoreTextWith(storeText, values);
}

bool ApplySettingsOverlay(const SettingsOverlay& overlay, int* fd, std::string* error) {
  *fd = -1;
  if (overlay.Empty()) return true;
  const std::string text = OverlayStoreText(ReadUserStore(), overlay);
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
    // The reason is put together before this close, which could change errno.
    close(file);
    return false;
  }
  *fd = file;
  return true;
}

void RemoveSettingsOverlay(int fd) {
  if (fd >= 0) close(fd);
}

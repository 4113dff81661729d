// The registry of the current user on Linux: one text file in the registry
// editor's export format, so that a person can read and edit it and carry it
// to and from Windows. A key opened for reading holds the file as it was
// read; a key opened for writing collects the values set and, when closed,
// merges them into the file as it is then and replaces the file atomically:
// a new file is written beside it, flushed and renamed into place, so that a
// crash or a full disk leaves the old file whole.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/settings/registry_file.h"
#include "platform/posix/settings/store_file.h"
#include "platform/posix/system/linked_file.h"

struct PlatformRegistryKey {
  std::string Key;  // full path, HKEY_CURRENT_USER\...
  bool Writable = false;
  RegistryFile File;  // for reading
  std::vector<std::pair<std::string, RegistryValue>> Pending;  // for writing
};

namespace {

std::string UserName(uid_t uid) {
  const passwd* user = getpwuid(uid);
  std::string name = "user " + std::to_string(uid);
  if (user && user->pw_name) name += std::string(" (") + user->pw_name + ")";
  return name;
}

// A store or folder that another user owns (one left by a run under sudo,
// say) is never written: the user would be left with settings that are not
// theirs, or root with a file in the user's folder. Says why on stderr.
bool OwnedByUs(const std::string& path, const char* what) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  if (info.st_uid == geteuid()) return true;
  std::fprintf(stderr, "Gossamire: the settings are not saved: the %s %s belongs to %s, not to %s\n",
               what, path.c_str(), UserName(info.st_uid).c_str(), UserName(geteuid()).c_str());
  return false;
}

// Creates the folder and every missing parent, private to the user; never
// inside another user's folder.
bool MakeFolders(const std::string& folder) {
  struct stat info;
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (stat(part.c_str(), &info) != 0) {
      if (!OwnedByUs(FolderOfPath(part), "folder")) return false;
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (slash == std::string::npos) break;
  }
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Writes the text to a new file beside the store, flushes it to the disk and
// renames it over the store; on any failure the old store stays as it was.
// A store that is a symbolic link stays one: the file it names is replaced,
// or made when it does not exist yet.
bool ReplaceStore(const std::string& store, const std::string& text) {
  std::string path;
  if (!FollowLinks(store, &path)) {
    std::fprintf(stderr, "Gossamire: the settings are not saved: the links of %s lead nowhere\n",
                 store.c_str());
    return false;
  }
  struct stat info;
  const bool existed = stat(path.c_str(), &info) == 0;
  if (existed && !S_ISREG(info.st_mode)) return false;
  if (!existed && !MakeFolders(FolderOfPath(path))) return false;
  // The new file is made in the folder and takes the store's place.
  if (!OwnedByUs(FolderOfPath(path), "folder") || (existed && !OwnedByUs(path, "file"))) {
    return false;
  }
  if (text.size() > StoreSizeLimit) {
    std::fprintf(stderr, "Gossamire: the settings are not saved: %s would grow beyond %zu bytes\n",
                 path.c_str(), StoreSizeLimit);
    return false;
  }
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = (!existed || fchmod(fd, info.st_mode & 07777) == 0) && WriteAll(fd, text) &&
            fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  const int folder = open(FolderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

std::string FullKey(const char* subKey) { return std::string("HKEY_CURRENT_USER\\") + subKey; }

bool IsTextType(uint32_t type) { return type == RegistryTypeString || type == 2 || type == 7; }

bool FindReadableValue(PlatformRegistryKey* key, const char* name, RegistryValue* value) {
  return key && !key->Writable && key->File.FindValue(key->Key, name, value);
}

bool CopyOut(const std::string& bytes, void* data, uint32_t limit, uint32_t* length) {
  if (bytes.size() > limit) return false;
  std::memcpy(data, bytes.data(), bytes.size());
  *length = static_cast<uint32_t>(bytes.size());
  return true;
}

// Merges the values set through the key into the store as it is now.
void SaveKey(const PlatformRegistryKey& key) {
  const std::string path = StoreFilePath();
  std::string text;
  if (ReadStoreFile(path, &text) == StoreRead::Unreadable) return;  // never overwrite what we cannot read
  RegistryFile file;
  file.Parse(text);
  file.AddKey(key.Key);
  for (const auto& [name, value] : key.Pending) file.SetValue(key.Key, name, value);
  ReplaceStore(path, file.Format());
}

}  // namespace

PlatformRegistryKey* PlatformRegistryOpenForRead(const char* subKey) {
  std::string text;
  if (ReadStoreFile(StoreFilePath(), &text) != StoreRead::Read) return nullptr;
  auto* key = new PlatformRegistryKey;
  key->Key = FullKey(subKey);
  key->File.Parse(text);
  if (!key->File.HasKey(key->Key)) {
    delete key;
    return nullptr;
  }
  return key;
}

PlatformRegistryKey* PlatformRegistryCreateForWrite(const char* subKey) {
  const std::string path = StoreFilePath();
  std::string text;
  if (ReadStoreFile(path, &text) == StoreRead::Unreadable) return nullptr;
  if (!MakeFolders(FolderOfPath(path))) return nullptr;
  auto* key = new PlatformRegistryKey;
  key->Key = FullKey(subKey);
  key->Writable = true;
  return key;
}

bool PlatformRegistryQueryValue(PlatformRegistryKey* key, const char* name, void* data,
                                uint32_t limit, uint32_t* length) {
  RegistryValue value;
  if (!FindReadableValue(key, name, &value)) return false;
  // The store writes a string without its zero; the registry keeps one.
  if (value.Type == RegistryTypeString) value.Data.push_back('\0');
  return CopyOut(value.Data, data, limit, length);
}

bool PlatformRegistryQueryString(PlatformRegistryKey* key, const char* name, char* text,
                                 uint32_t limit, uint32_t* length) {
  RegistryValue value;
  if (!FindReadableValue(key, name, &value)) return false;
  // Text given as bytes (hex(2), hex(7)) usually carries its zero along.
  if (IsTextType(value.Type) && !value.Data.empty() && value.Data.back() == '\0') {
    value.Data.pop_back();
  }
  return CopyOut(value.Data, text, limit, length);
}

bool PlatformRegistrySetDword(PlatformRegistryKey* key, const char* name, uint32_t number) {
  if (!key || !key->Writable) return false;
  RegistryValue value;
  value.Type = RegistryTypeDword;
  for (int i = 0; i < 4; ++i) value.Data.push_back(static_cast<char>(number >> (8 * i) & 0xff));
  key->Pending.emplace_back(name, value);
  return true;
}

bool PlatformRegistrySetString(PlatformRegistryKey* key, const char* name, const char* text) {
  if (!key || !key->Writable) return false;
  RegistryValue value;
  value.Type = RegistryTypeString;
  value.Data = text;
  key->Pending.emplace_back(name, value);
  return true;
}

void PlatformRegistryClose(PlatformRegistryKey* key) {
  if (!key) return;
  if (key->Writable) SaveKey(*key);
  delete key;
}

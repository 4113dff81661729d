#include "support/host_services/user_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/system/bounded_file.h"
#include "platform/posix/system/linked_file.h"

namespace {

// Far beyond any real settings file; a bigger one is no settings file.
constexpr size_t MaxFileBytes = 1 << 20;

std::string ReadFailure(FileRead result) {
  switch (result) {
    case FileRead::Unreadable: return std::strerror(errno);
    case FileRead::TooLarge: return "larger than any settings file";
    case FileRead::Shrank: return "it shrank while it was read (a short read)";
    default: return FileReadText(result);
  }
}

// Whether the file at path is still the version read: a save by the
// file's own program meanwhile must not be lost.
bool Unchanged(const std::string& path, const UserFileVersion& read) {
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
bool NewOwner(const std::string& target, const UserFileVersion& read, uid_t* uid, gid_t* gid,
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

}  // namespace

bool ReadUserFile(const std::string& path, UserFileVersion* file, std::string* error) {
  *file = UserFileVersion{};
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

UserFileReplaced ReplaceUserFile(const std::string& path, const UserFileVersion& read,
                                 const std::string& text, BeforeRename beforeRename,
                                 std::string* error) {
  std::string target;
  uid_t uid;
  gid_t gid;
  if (!FollowLinks(path, &target)) {
    *error = "its symbolic links lead nowhere";
    return UserFileReplaced::Failed;
  }
  if (!NewOwner(target, read, &uid, &gid, error)) return UserFileReplaced::Failed;
  std::string temporary = target + ".gossamire-XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return UserFileReplaced::Failed;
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
  if (same && rename(temporary.c_str(), target.c_str()) == 0) return UserFileReplaced::Done;
  if (same) *error = std::strerror(errno);
  unlink(temporary.c_str());
  return written && !same ? UserFileReplaced::Changed : UserFileReplaced::Failed;
}

/*
 * Gives each copy of the module a file of its own: the library's bytes go into a memory file, and
 * LoadModuleApi opens that through its /proc/self/fd path. The descriptor stays open while the
 * copy is loaded, because its number is the path the loader knows it by. Unloading therefore asks
 * the loader about that path before it gives the number up.
 */
#include "hosts/common/module_copy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "module/gossamire.h"

namespace {

// The module is a library of some megabytes; anything far larger is not it.
constexpr off_t MaxModuleBytes = off_t{512} << 20;

bool CopyInto(int from, int to, off_t size) {
  off_t offset = 0;
  while (offset < size) {
    // sendfile advances offset itself, so a short transfer goes on where it stopped; 0 before size
    // is reached means the source ended early and counts as failure.
    const ssize_t sent = sendfile(to, from, &offset, static_cast<size_t>(size - offset));
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
  }
  return true;
}

std::string FileName(int file) { return "/proc/self/fd/" + std::to_string(file); }

// The copy finds the module's shipped data from the original's folder.
void NameModuleFolder(const std::string& file) {
  char* resolved = realpath(file.c_str(), nullptr);
  if (!resolved) return;
  std::string folder = resolved;
  free(resolved);
  folder.resize(folder.rfind('/') + 1);
  setenv(GOSSAMIRE_MODULE_FOLDER_VARIABLE, folder.c_str(), 1);
}

}  // namespace

bool LoadModuleCopy(const std::string& path, ModuleCopy* copy, std::string* error) {
  *copy = ModuleCopy{};
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the S_ISREG test then turns
  // it away.
  const int source = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat about {};
  if (source < 0 || fstat(source, &about) != 0 || !S_ISREG(about.st_mode) ||
      about.st_size > MaxModuleBytes) {
    *error = "cannot read the module " + file;
    if (source >= 0) close(source);
    return false;
  }
  const int memory = memfd_create("gossamire-module", MFD_CLOEXEC);
  const bool copied = memory >= 0 && CopyInto(source, memory, about.st_size);
  close(source);
  if (!copied) {
    *error = std::string("cannot copy the module into memory: ") + strerror(errno);
    if (memory >= 0) close(memory);
    return false;
  }
  NameModuleFolder(file);
  if (!LoadModuleApi(FileName(memory), &copy->Api, error)) {
    close(memory);
    return false;
  }
  copy->File = memory;
  return true;
}

void UnloadModuleCopy(ModuleCopy* copy) {
  if (copy->Api.Library) {
    dlclose(copy->Api.Library);
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is still resident, and that
    // reference is handed back just below.
    void* kept = dlopen(FileName(copy->File).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (kept) {
      dlclose(kept);
      copy->File = -1;  // left open on purpose: see above
    }
  }
  if (copy->File >= 0) close(copy->File);
  *copy = ModuleCopy{};
}

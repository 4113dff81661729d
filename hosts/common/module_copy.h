// A private copy of the module: its own globals, loaded beside other copies
// in one process. The module keeps one scene per process (one drawing area,
// one backdrop, one swarm); a run that draws several outputs through one
// connection (a screen locker hands over a single one) loads a copy per
// output. dlopen loads a path once, and a file once by its inode, so each
// copy is the module's bytes in a memory file of its own, opened through
// /proc/self/fd; the libraries the module uses (libc, EGL, GL) stay shared.
#ifndef GOSSAMIRE_HOSTS_COMMON_MODULE_COPY_H
#define GOSSAMIRE_HOSTS_COMMON_MODULE_COPY_H

#include <string>

#include "hosts/common/module_api.h"

struct ModuleCopy {
  ModuleApi Api;
  int File = -1;  // the memory file; its number names the copy while loaded
};

// Copies the module at path into a memory file and loads it with its
// exports; the copy finds its shipped data beside the original. On failure writes a one-line reason and returns false.
bool LoadModuleCopy(const std::string& path, ModuleCopy* copy, std::string* error);

// Unloads the copy; a copy the loader keeps (a library marked not to be
// unloaded) keeps its file too, so that no later copy reuses its name.
void UnloadModuleCopy(ModuleCopy* copy);

#endif

/*
 * Asks the running process for functions by symbol name, so the host may leave out any of them,
 * and turns their answers into plain bools.
 */
#include "platform/posix/system/host_hooks.h"

#include <dlfcn.h>

#include "platform/host_contract.h"

namespace {

using FlagHook = GossamireHostFlagHook;
using WindowHook = GossamireHostWindowHook;

template <typename Hook>
Hook Find(const char* name) {
  return reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

bool HostInterrupted() {
  // The static keeps the first lookup, found or null, so polling does not repeat dlsym.
  static const FlagHook hook = Find<FlagHook>(GOSSAMIRE_HOST_INTERRUPTED_SYMBOL);
  return hook && hook() != 0;
}

bool HostWantsNoMessageBoxes() {
  static const FlagHook hook = Find<FlagHook>(GOSSAMIRE_HOST_NO_MESSAGE_BOXES_SYMBOL);
  return hook && hook() != 0;
}

bool HostMayMoveWindow(uintptr_t window) {
  static const WindowHook hook = Find<WindowHook>(GOSSAMIRE_HOST_OWNS_WINDOW_SYMBOL);
  return !hook || hook(window) != 0;
}

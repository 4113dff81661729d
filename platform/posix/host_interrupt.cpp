/*
 * Asks the host's exported hook, found by name at run time, whether to stop.
 */
#include "platform/posix/host_interrupt.h"

#include <dlfcn.h>

#include <cstdint>

#include "module/gossamire.h"

namespace {

using InterruptedHook = int32_t (*)();

InterruptedHook FindHook() {
  static bool looked = false;
  static InterruptedHook hook = nullptr;
  // A failed lookup is remembered too, so a hook loaded later goes unseen.
  if (!looked) {
    looked = true;
    hook = reinterpret_cast<InterruptedHook>(dlsym(RTLD_DEFAULT, GOSSAMIRE_HOST_INTERRUPTED_SYMBOL));
  }
  return hook;
}

}  // namespace

bool HostInterrupted() {
  const InterruptedHook hook = FindHook();
  return hook && hook() != 0;
}

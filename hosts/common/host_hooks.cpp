#include "hosts/common/host_hooks.h"

namespace {

bool NoBoxes = false;
uintptr_t Owned = 0;

}  // namespace

extern "C" int32_t GossamireHostNoMessageBoxes() { return NoBoxes ? 1 : 0; }

extern "C" int32_t GossamireHostOwnsWindow(uintptr_t window) {
  return window != 0 && window == Owned ? 1 : 0;
}

void SetNoMessageBoxes() { NoBoxes = true; }

void SetOwnedWindow(uintptr_t window) { Owned = window; }

#include "hosts/common/host_hooks.h"

#include <type_traits>

#include "module/gossamire.h"

// The module calls these through the contract's types; a drifted signature
// would be undefined behaviour found only at run time.
static_assert(std::is_same<decltype(&GossamireHostNoMessageBoxes), GossamireHostFlagHook>::value,
              "no-message-boxes hook differs from the host contract");
static_assert(std::is_same<decltype(&GossamireHostOwnsWindow), GossamireHostWindowHook>::value,
              "owns-window hook differs from the host contract");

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

// The module's settings store as the Linux backend keeps it (a registry
// export file): where it is, and its text with some values set, for a host
// that hands the module a changed copy.
#ifndef GOSSAMIRE_SUPPORT_HOST_SERVICES_STORE_VALUES_H
#define GOSSAMIRE_SUPPORT_HOST_SERVICES_STORE_VALUES_H

#include <cstdint>
#include <string>
#include <vector>

// One value of the module's key: a number (a dword) or a string.
struct StoreValue {
  std::string Name;
  bool IsText = false;
  uint32_t Number = 0;
  std::string Text;
};

// The user's store, or empty when it is missing, unreadable, not a regular
// file or too large (the module would then see its defaults too).
std::string ReadUserStore();

// The text of a store (empty: a new one) with the values set in the module's
// key, in order; every other line as it was.
std::string StoreTextWith(const std::string& storeText, const std::vector<StoreValue>& values);

#endif

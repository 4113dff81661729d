// Owned arrays whose allocation failure is a result, not an abort: the module
// is built without exceptions and reports running out of memory itself.
#ifndef GOSSAMIRE_FORMATS_OWNED_ARRAY_H
#define GOSSAMIRE_FORMATS_OWNED_ARRAY_H

#include <cstddef>
#include <memory>
#include <new>

// Value-initialised array of count elements, or none when memory is short.
template <class T>
std::unique_ptr<T[]> NewArray(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

#endif

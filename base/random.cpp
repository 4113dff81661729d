#include "base/random.h"

namespace {
// The runtime starts as if seeded with 1.
uint32_t RandomState = 1;
}

void RandomSeed(uint32_t seed) { RandomState = seed; }

int RandomNext() {
  RandomState = RandomState * 214013u + 2531011u;
  return static_cast<int>((RandomState >> 16) & 0x7FFFu);
}

// The module's random generator: the classic C runtime linear congruential
// sequence, values 0 to 32767, identical on every target so that one seed
// draws the same numbers everywhere. One per process, seeded once at set-up.
#ifndef GOSSAMIRE_BASE_RANDOM_H
#define GOSSAMIRE_BASE_RANDOM_H

#include <cstdint>

constexpr int RandomMax = 32767;

void RandomSeed(uint32_t seed);
int RandomNext();

#endif

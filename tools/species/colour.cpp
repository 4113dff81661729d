/*
 * Unpacks 0xRRGGBB into channels from 0 to 1, and blends or scales colours without clamping.
 */
#include "tools/species/species.h"

Rgb Hex(uint32_t v) {
  return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Colour-keyed textures keep the key colour in their transparent texels, and
// linear filtering mixes it into the wing's edge. Giving every transparent
// texel next to a visible one the colour of its visible neighbours keeps the
// key out of every filtered sample.
#ifndef GOSSAMIRE_FORMATS_TEXTURE_BLEED_H
#define GOSSAMIRE_FORMATS_TEXTURE_BLEED_H

#include <cstdint>

// For each texel of alpha 0 with at least one neighbour (of the eight, the
// texture repeating at its borders) of alpha above 0: its red, green and blue
// become the alpha-weighted mean of those neighbours'. Alpha is unchanged;
// other texels are left alone. scratch holds width × height bytes.
void BleedIntoTransparentTexels(uint8_t* rgba, uint32_t width, uint32_t height,
                                uint8_t* scratch);

#endif

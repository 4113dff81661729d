// The butterfly's shape from a mask the user painted: white (brighter than
// mid-grey) where the butterfly is, dark elsewhere. For pictures the finder
// cannot read.
#pragma once

#include <string>

#include "tools/bfly/make/picture.h"
#include "tools/bfly/make/shape.h"

// Shares of the picture a painted mask must lie between: less is a blank
// mask, more one painted all over.
constexpr double kMinMaskShare = 0.01;
constexpr double kMaxMaskShare = 0.9;

// Takes the shape from the mask instead of finding it. Fails, saying why,
// when the mask is not the picture's size or is blank or white all over.
bool ShapeFromMask(const RgbaPicture& picture, const RgbaPicture& mask, ButterflyShape* shape,
                   std::string* found);

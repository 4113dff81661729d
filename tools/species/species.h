// What the generator knows about one shipped species: its file, its scale,
// the way its textures carry transparency, its wing outlines and how its wings
// and body are painted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bflywrite/tga_writer.h"
#include "tools/species/shape2d.h"

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, float t);  // t = 0 gives a, 1 gives b
Rgb Scale(Rgb a, float k);

// How a species' textures make their transparency.
enum class TexturePath {
  ColourKey,   // mode 1: the first stored pixel's colour is transparent
  Brightness,  // mode 2: alpha is the brightest channel
  AlphaMap,    // one shared grey alpha map for every texture
  OwnAlpha,    // 32-bit images carrying their own alpha (mode 0)
};

// A point of a wing being painted.
struct WingPoint {
  P2 p;
  float Fore = 0;  // signed distance to the forewing outline (negative inside)
  float Hind = 0;  // the same for the hindwing
  bool Upper = true;  // upper (dorsal) side, else the underside
  int Variant = 0;
  // Which wing shows at this point: from above the forewing lies over the
  // hindwing, from below the hindwing covers the forewing.
  bool OnFore() const { return Fore < 0 && (Upper || Hind >= 0); }
  float Edge() const { return OnFore() ? -Fore : -Hind; }  // depth inside the visible wing
};

struct Sample {
  Rgb Colour;
  float Opacity = 1.0f;  // below 1 only for clear panels (alpha paths)
};

struct BodyStyle {
  Rgb Thorax;
  Rgb Abdomen;
  Rgb Stripe;           // rings or dots along the abdomen
  bool Dots = false;    // dots instead of rings
  Rgb Head;
  Rgb Eye{0.08f, 0.07f, 0.06f};
  Rgb Antenna{0.08f, 0.07f, 0.07f};
  Rgb Club{0.15f, 0.12f, 0.1f};
  float AbdomenLength = 1.55f;
  float AbdomenRadius = 0.15f;
  float ThoraxRadius = 0.2f;
  bool Legs = true;
};

struct SpeciesDef {
  std::string FileName;
  std::string DisplayName;
  uint8_t ModelScale = 130;
  TexturePath Path = TexturePath::ColourKey;
  TgaCompression Compression = TgaCompression::Uncompressed;
  int Variants = 1;
  std::vector<P2> Fore;  // control points of the forewing outline
  std::vector<P2> Hind;  // and of the hindwing
  float Scallop = 0.0f;  // depth of the notches along the outer margins
  int ScallopCount = 0;  // notches round each whole outline
  Rgb Outside;           // colour around the wings: the key, or what edges blend into
  BodyStyle Body;
  std::function<Sample(const WingPoint&)> Paint;
};

// The outline of a species' forewing or hindwing, scallops included.
Outline OutlineOf(const SpeciesDef& def, bool fore);

// Every shipped species, in a fixed order.
std::vector<SpeciesDef> AllSpecies();

// Cabbage white: small, rounded, cream with grey-black forewing tips and one
// (male) or two (female) black spots; yellowish underside. Transparency from
// a shared alpha map.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

SpeciesDef MakeCabbageWhite() {
  SpeciesDef d;
  d.FileName = "CabbageWhite.bfly";
  d.DisplayName = "Cabbage White";
  d.ModelScale = 118;
  d.Path = TexturePath::AlphaMap;
  d.Compression = TgaCompression::Uncompressed;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.5f}, {0.8f, 0.9f}, {1.7f, 1.25f}, {2.35f, 1.38f}, {2.52f, 1.05f},
            {2.25f, 0.35f}, {1.75f, -0.15f}, {1.0f, -0.25f}, {0.2f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.8f, 0.42f}, {1.5f, 0.15f}, {1.82f, -0.4f}, {1.62f, -1.05f},
            {1.0f, -1.45f}, {0.45f, -1.4f}, {0.1f, -0.7f}};
  d.Outside = Hex(0xD8D4C4);
  d.Body = {Hex(0x3A3A36), Hex(0x4A4A44), Hex(0xBDB9A8), false, Hex(0x3A3A36)};
  d.Body.Antenna = Hex(0x2A2A28);
  d.Body.Club = Hex(0xD8D0A0);

  const Rgb cream = Hex(0xF4F1E6), grey = Hex(0x4A4848), spot = Hex(0x2A2828);
  const Rgb yellowish = Hex(0xEEE6A8);
  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    // Dusky scales at the base.
    Rgb base = w.Upper ? cream : (fw ? Mix(cream, yellowish, 0.35f) : yellowish);
    base = Mix(Mix(base, grey, 0.45f), base, Smoothstep(0.0f, 0.6f, Distance(p, {0.0f, 0.1f})));
    if (fw) {
      const float tip = Distance(p, {2.55f, 1.45f});
      if (w.Upper && tip < 0.75f) return Sample{Mix(grey, base, Smoothstep(0.6f, 0.75f, tip))};
      if (!w.Upper && tip < 0.6f) return Sample{Mix(yellowish, base, Smoothstep(0.45f, 0.6f, tip))};
      const bool female = w.Variant == 1;
      if (Distance(p, {1.6f, 0.45f}) < 0.13f) return Sample{spot};
      if ((female || !w.Upper) && Distance(p, {1.45f, 0.05f}) < 0.12f) return Sample{spot};
    } else if (w.Upper && Distance(p, {1.0f, 0.35f}) < 0.1f) {
      return Sample{Mix(spot, base, 0.2f)};  // the costal spot hidden under the forewing
    }
    return Sample{base};
  };
  return d;
}

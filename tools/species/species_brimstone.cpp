// Brimstone: leaf-shaped wings with pointed tips, sulphur yellow (male) or
// pale green-white (female), a small orange dot on each wing. Alpha from
// brightness: the wings are bright and the outside black.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

SpeciesDef MakeBrimstone() {
  SpeciesDef d;
  d.FileName = "Brimstone.bfly";
  d.DisplayName = "Brimstone";
  d.ModelScale = 132;
  d.Path = TexturePath::Brightness;
  d.Compression = TgaCompression::RunLength;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.55f}, {0.9f, 1.0f}, {1.8f, 1.38f}, {2.35f, 1.6f}, {2.55f, 1.68f},
            {2.42f, 1.2f}, {2.12f, 0.45f}, {1.62f, -0.1f}, {0.9f, -0.26f}, {0.2f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.9f, 0.45f}, {1.55f, 0.1f}, {1.78f, -0.42f}, {1.86f, -0.52f},
            {1.6f, -0.78f}, {1.32f, -1.22f}, {0.8f, -1.52f}, {0.35f, -1.42f}, {0.1f, -0.7f}};
  d.Outside = Hex(0x000000);
  // Pale hairs, so the body keeps most of its brightness as alpha.
  d.Body = {Hex(0xCBCF9A), Hex(0xC4C890), Hex(0xB0B478), false, Hex(0xD8DCA8)};
  d.Body.Eye = Hex(0x8A9A50);
  d.Body.Antenna = Hex(0xC87A6A);
  d.Body.Club = Hex(0xD89A80);

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.05f, 0.32f}, {60, 42, 26, 10, -10, -34});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.8f, -0.35f}, {20, -2, -25, -50, -75, -100});
  const Rgb upper[2] = {Hex(0xF2E35A), Hex(0xE4EDCF)};
  const Rgb under[2] = {Hex(0xE2E38A), Hex(0xD8E6C4)};
  const Rgb orange = Hex(0xF0962A);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    Rgb c = w.Upper ? upper[w.Variant] : under[w.Variant];
    const P2 dot = fw ? P2{1.3f, 0.55f} : P2{1.05f, -0.45f};
    if (Distance(p, dot) < (w.Upper ? 0.07f : 0.05f)) return Sample{w.Upper ? orange : Hex(0xB8784A)};
    if (w.Edge() < 0.035f) return Sample{Hex(0xC87A5A)};  // the fine rosy rim
    const float vein = (fw ? fv : hv).DistanceTo(p);
    // A leaf's midrib and veins, drawn lightly (never dark: brightness is alpha).
    if (vein < (w.Upper ? 0.012f : 0.02f)) c = Scale(c, w.Upper ? 0.93f : 0.85f);
    return Sample{c};
  };
  return d;
}

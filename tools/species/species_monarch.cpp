// Monarch: broad rounded wings, orange with thick black veins and black
// borders holding two rows of white dots; paler buff underside.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

// Fills in a species definition and gives it a Paint closure that turns one wing point into a
// colour. The outlines go into d first, because the veins and margin dots are computed from them.
// The closure captures those tables by value, so they outlive this call. Paint tries margin,
// forewing tip, veins and ground in that order and the first match returns, so earlier tests lie
// on top.
SpeciesDef MakeMonarch() {
  SpeciesDef d;
  d.FileName = "GOT-F.bfly";
  d.DisplayName = "Monarch";
  d.ModelScale = 150;
  d.Path = TexturePath::ColourKey;
  d.Compression = TgaCompression::RunLength;
  d.Variants = 3;
  d.Fore = {{0.05f, 0.55f}, {0.7f, 0.95f}, {1.6f, 1.3f}, {2.4f, 1.52f}, {2.62f, 1.3f},
            {2.4f, 0.65f}, {1.98f, -0.02f}, {1.5f, -0.38f}, {0.8f, -0.28f}, {0.2f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.8f, 0.45f}, {1.5f, 0.22f}, {1.95f, -0.32f}, {1.88f, -1.05f},
            {1.4f, -1.6f}, {0.8f, -1.82f}, {0.3f, -1.62f}, {0.08f, -0.8f}};
  d.Outside = Hex(0x120C08);
  d.Body = {Hex(0x1A1412), Hex(0x1C1614), Hex(0xE8E4D8), true, Hex(0x1A1412)};

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.05f, 0.3f}, {62, 45, 30, 14, -5, -28, -52});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.8f, -0.38f}, {25, 5, -18, -40, -62, -85, -108});
  // Keeps the dots to the outer margin: (2.4, 0.65) is 2.55 from (0, -0.2) and passes, while (0.8,
  // -0.28) is 0.80 away and fails.
  auto outer = [](P2 p) { return std::hypot(p.s, p.c + 0.2f) > 1.25f && p.s > 0.45f; };
  const std::vector<P2> fore_dots1 = MarginSpots(fore, 0.06f, 0.13f, outer);
  const std::vector<P2> fore_dots2 = MarginSpots(fore, 0.15f, 0.17f, outer);
  const std::vector<P2> hind_dots1 = MarginSpots(hind, 0.06f, 0.13f, outer);
  const std::vector<P2> hind_dots2 = MarginSpots(hind, 0.15f, 0.17f, outer);
  const std::vector<P2> apex_spots = {{1.95f, 1.12f}, {2.12f, 1.02f}, {2.27f, 0.9f}, {1.78f, 1.2f},
                                      {2.1f, 1.28f}, {2.3f, 1.18f}};
  const Rgb oranges[3] = {Hex(0xF28C28), Hex(0xE8701C), Hex(0xF6A540)};
  const Rgb black = Hex(0x17110D), white = Hex(0xF4F0E6);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    Rgb base = oranges[w.Variant];
    // The hindwing underside ignores the variant; the forewing underside keeps 40% of its orange.
    if (!w.Upper) base = fw ? Mix(base, Hex(0xE9A25A), 0.6f) : Hex(0xDDA85E);
    const float depth = w.Edge();
    // Black margins, broad along the outer edge, thin along the body side.
    const float outer_edge = Smoothstep(0.9f, 1.4f, std::hypot(w.p.s, w.p.c + 0.2f));
    // The limit grows from 0.07 to 0.21. The dots are tested inside it, so one that reaches
    // further in is cut off.
    if (depth < 0.07f + 0.14f * outer_edge) {
      const auto& d1 = fw ? fore_dots1 : hind_dots1;
      const auto& d2 = fw ? fore_dots2 : hind_dots2;
      if (NearAny(d1, w.p, 0.03f) || NearAny(d2, w.p, 0.024f)) return Sample{white};
      return Sample{black};
    }
    // The black forewing tip with its pale spots.
    if (fw && Distance(w.p, {2.55f, 1.45f}) < 0.95f && w.p.c > 0.7f - 0.2f * (w.p.s - 1.6f)) {
      if (NearAny(apex_spots, w.p, 0.055f)) return Sample{w.Upper ? Hex(0xF7C98A) : white};
      return Sample{black};
    }
    const float vein = (fw ? fv : hv).DistanceTo(w.p);
    const float width = fw ? 0.035f : 0.045f;
    if (vein < width) return Sample{black};
    // Vein cores have already returned, so this pales only a strip beside them, 0.035 to 0.06 from
    // the vein on the forewing.
    if (!w.Upper && vein < width + 0.025f) return Sample{Mix(base, white, 0.5f)};
    // A soft darkening toward the root.
    const float root = Smoothstep(0.0f, 0.9f, Distance(w.p, {0.0f, 0.1f}));
    return Sample{Mix(Scale(base, 0.8f), base, root)};
  };
  return d;
}

// Zebra longwing: long, narrow black wings with thin yellow stripes.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

// Defines a species whose pattern is drawn from formulas and fixed points; only the hindwing dots
// are derived from an outline, so no veins are built. Paint picks yellow and ground for the side
// and variant, lays down the edge strip, then treats the two wings separately. Points that match
// no mark fall through to the ground colour.
SpeciesDef MakeZebraLongwing() {
  SpeciesDef d;
  d.FileName = "ZebraLongwing.bfly";
  d.DisplayName = "Zebra Longwing";
  d.ModelScale = 138;
  d.Path = TexturePath::ColourKey;
  d.Compression = TgaCompression::RunLength;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.5f}, {1.0f, 0.78f}, {2.0f, 0.98f}, {2.85f, 1.08f}, {3.05f, 0.88f},
            {2.82f, 0.52f}, {2.0f, 0.18f}, {1.0f, 0.0f}, {0.2f, 0.0f}};
  d.Hind = {{0.05f, 0.25f}, {0.9f, 0.28f}, {1.7f, 0.02f}, {2.02f, -0.36f}, {1.72f, -0.72f},
            {1.0f, -0.9f}, {0.4f, -0.85f}, {0.1f, -0.4f}};
  d.Outside = Hex(0x0C0A0A);
  d.Body = {Hex(0x141212), Hex(0x161414), Hex(0xE8D860), true, Hex(0x141212)};
  // These two must follow the assignment to d.Body, which would otherwise overwrite them.
  d.Body.AbdomenLength = 1.35f;
  d.Body.AbdomenRadius = 0.12f;

  const Outline hind = OutlineOf(d, false);
  const std::vector<P2> hind_dots = MarginSpots(hind, 0.08f, 0.12f, [](P2 p) { return p.s > 0.5f && p.c < -0.3f; });
  const Rgb yellows[2] = {Hex(0xF2DC48), Hex(0xF4EC9A)};
  const Rgb black = Hex(0x141212);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    const Rgb yellow = w.Upper ? yellows[w.Variant] : Mix(yellows[w.Variant], Hex(0xFFFFFF), 0.3f);
    const Rgb ground = w.Upper ? black : Hex(0x2A2220);
    if (w.Edge() < 0.05f) return Sample{ground};
    if (fw) {
      // Stripes along the wing, each a gently curved line from root to tip.
      const float bend = 0.04f * p.s * p.s;
      const float lines[] = {0.72f, 0.42f, 0.12f};
      const float widths[] = {0.06f, 0.07f, 0.055f};
      const float ends[] = {1.5f, 2.45f, 1.7f};
      for (int i = 0; i < 3; ++i) {
        // The centre line rises until s is about 1.1 and then sinks: the middle stripe lies at c
        // 0.47 for s 1 and at 0.44 for s 2. The three arrays share the index i, so they and the
        // loop limit change together.
        const float c0 = lines[i] + 0.09f * p.s - bend;
        if (std::fabs(p.c - c0) < widths[i] && p.s > 0.25f && p.s < ends[i]) return Sample{yellow};
      }
      // The spots across the forewing's outer third.
      if (Distance(p, {2.15f, 0.82f}) < 0.07f || Distance(p, {2.4f, 0.78f}) < 0.06f ||
          Distance(p, {2.6f, 0.74f}) < 0.05f) {
        return Sample{yellow};
      }
      // This red root spot reaches s 0.23, just short of the stripes, which begin past 0.25.
      if (!w.Upper && Distance(p, {0.15f, 0.3f}) < 0.08f) return Sample{Hex(0xD0402A)};
      return Sample{ground};
    }
    // Hindwing: one stripe across and a row of small spots near the edge.
    if (std::fabs(p.c + 0.3f + 0.1f * p.s) < 0.07f && p.s > 0.2f && p.s < 1.65f) return Sample{yellow};
    if (NearAny(hind_dots, p, 0.028f)) return Sample{yellow};
    if (!w.Upper && Distance(p, {0.2f, 0.05f}) < 0.07f) return Sample{Hex(0xD0402A)};
    return Sample{ground};
  };
  return d;
}

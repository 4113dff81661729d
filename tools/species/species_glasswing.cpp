// Glasswing: narrow wings with clear panels framed by dark brown borders,
// a white band across the forewing tip. The shared alpha map makes the panels
// see-through.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

SpeciesDef MakeGlasswing() {
  SpeciesDef d;
  d.FileName = "Glasswing.bfly";
  d.DisplayName = "Glasswing";
  d.ModelScale = 122;
  d.Path = TexturePath::AlphaMap;
  d.Compression = TgaCompression::RunLength;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.5f}, {1.0f, 0.86f}, {2.0f, 1.12f}, {2.72f, 1.22f}, {2.84f, 0.95f},
            {2.48f, 0.4f}, {1.8f, 0.0f}, {1.0f, -0.1f}, {0.2f, -0.02f}};
  d.Hind = {{0.05f, 0.3f}, {0.9f, 0.36f}, {1.6f, 0.05f}, {1.82f, -0.45f}, {1.52f, -1.0f},
            {0.9f, -1.25f}, {0.4f, -1.15f}, {0.1f, -0.6f}};
  d.Outside = Hex(0x2A1C14);
  d.Body = {Hex(0x2A1C14), Hex(0x342418), Hex(0xE8E0D0), true, Hex(0x2A1C14)};
  d.Body.AbdomenRadius = 0.12f;

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.05f, 0.35f}, {50, 30, 12, -8, -30});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.75f, -0.3f}, {20, -10, -40, -70, -100});
  const Rgb borders[2] = {Hex(0x3A2418), Hex(0x5A2E1A)};  // dark brown, or rust
  const Rgb white = Hex(0xF6F4EE), glass = Hex(0xD8E4E8);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    const float depth = w.Edge();
    const Rgb border = borders[w.Variant];
    // White band across the forewing tip.
    if (fw && std::fabs(p.s + 0.35f * p.c - 2.3f) < 0.1f && depth > 0.06f) return Sample{white};
    if (fw && p.s + 0.35f * p.c > 2.3f) return Sample{depth < 0.05f ? white : border};
    const float frame = fw ? 0.11f : 0.13f;
    if (depth < frame) {
      // Orange-brown line inside the dark frame, white dots on the hindwing edge.
      if (!fw && depth < 0.05f && std::fmod(std::fabs(p.s * 3.1f + p.c * 2.3f), 1.0f) < 0.25f) return Sample{white};
      return Sample{depth > frame - 0.03f ? Mix(border, Hex(0xC06A30), 0.5f) : border};
    }
    if (Distance(p, {0.0f, 0.1f}) < 0.35f) return Sample{border};  // furry base
    if ((fw ? fv : hv).DistanceTo(p) < 0.018f) return Sample{border};
    if (fw && p.c > 0.92f + 0.08f * p.s - 0.1f) return Sample{border};  // costa
    return Sample{glass, 0.12f};
  };
  return d;
}

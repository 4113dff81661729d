// Red admiral: angular black-brown wings, an orange-red band across the
// forewing and along the hindwing edge, white spots at the forewing tip.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

SpeciesDef MakeRedAdmiral() {
  SpeciesDef d;
  d.FileName = "RedAdmiral.bfly";
  d.DisplayName = "Red Admiral";
  d.ModelScale = 128;
  d.Path = TexturePath::ColourKey;
  d.Compression = TgaCompression::RunLength;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.55f}, {0.9f, 0.98f}, {1.8f, 1.32f}, {2.45f, 1.5f}, {2.58f, 1.25f},
            {2.32f, 0.88f}, {2.38f, 0.45f}, {1.92f, -0.08f}, {1.3f, -0.32f}, {0.6f, -0.25f},
            {0.15f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.9f, 0.42f}, {1.6f, 0.15f}, {1.86f, -0.35f}, {1.76f, -0.82f},
            {1.42f, -1.25f}, {1.0f, -1.48f}, {0.55f, -1.52f}, {0.2f, -1.2f}, {0.08f, -0.6f}};
  d.Scallop = 0.035f;
  d.ScallopCount = 30;
  d.Outside = Hex(0x120E0C);
  d.Body = {Hex(0x1E1814), Hex(0x241C18), Hex(0x30261E), false, Hex(0x1E1814)};

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const std::vector<P2> white_spots = {{2.05f, 1.2f}, {2.25f, 1.12f}, {1.85f, 1.05f}, {2.2f, 0.85f},
                                       {1.72f, 1.25f}, {2.38f, 1.3f}};
  const std::vector<P2> hind_dots = MarginSpots(hind, 0.14f, 0.22f, [](P2 p) { return p.s > 0.9f && p.c < -0.3f; });
  const Rgb reds[2] = {Hex(0xE0481E), Hex(0xEA6A1E)};
  const Rgb black = Hex(0x1A1412), white = Hex(0xF2F0EA), brown = Hex(0x2E2420);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    const float depth = w.Edge();
    const Rgb red = reds[w.Variant];
    if (depth < 0.04f) return Sample{Mix(black, white, 0.15f)};
    // The band across the forewing: from the middle of the costa down to
    // the rear corner.
    const float across = p.s * 0.62f - p.c * 0.78f;  // distance along the band's normal
    if (fw) {
      if (NearAny(white_spots, p, w.Upper ? 0.07f : 0.08f)) return Sample{white};
      if (std::fabs(across - 0.18f) < 0.17f && p.s > 0.8f && p.c < 1.12f) {
        return Sample{w.Upper ? red : Mix(red, Hex(0xD84A6A), 0.5f)};
      }
      if (!w.Upper) {
        const float mottle = 0.5f + 0.5f * std::sin(p.s * 17.0f) * std::sin(p.c * 15.0f);
        return Sample{Mix(Hex(0x24201C), Hex(0x5A5048), mottle * Smoothstep(1.0f, 2.0f, p.s))};
      }
      return Sample{Mix(Scale(brown, 0.8f), black, Smoothstep(0.5f, 1.5f, p.s))};
    }
    if (!w.Upper) {
      // A cryptic, bark-like hindwing underside.
      const float m = 0.5f + 0.25f * std::sin(p.s * 11.0f + p.c * 7.0f) + 0.25f * std::sin(p.c * 23.0f - p.s * 5.0f);
      return Sample{Mix(Hex(0x3A2E26), Hex(0x8A7A68), m)};
    }
    if (depth < 0.26f && (p.s > 0.95f || p.c < -1.1f)) {
      if (NearAny(hind_dots, p, 0.045f)) return Sample{black};
      return Sample{red};
    }
    if (p.c < -1.2f && p.s < 0.9f && depth < 0.2f && Distance(p, {0.55f, -1.42f}) < 0.14f) {
      return Sample{Hex(0x4A78C0)};  // the blue mark at the inner corner
    }
    return Sample{Mix(brown, black, 0.4f)};
  };
  return d;
}

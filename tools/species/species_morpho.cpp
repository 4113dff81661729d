// Blue morpho: large, electric blue with black forewing tips and borders;
// brown underside with a row of eye spots. 32-bit textures with their own
// alpha.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

// Sets up outlines and body colours, derives veins and tip spots from the outlines, and captures
// them by value in Paint. Paint splits on the wing side first. The underside branch returns in
// every case, so the code after it deals with the upper side alone. Only the upper side reads the
// variant, which makes the undersides of the variants alike.
SpeciesDef MakeBlueMorpho() {
  SpeciesDef d;
  d.FileName = "BlueMorpho.bfly";
  d.DisplayName = "Blue Morpho";
  d.ModelScale = 152;
  // With this path TextureImage writes 32 bits per pixel, coverage in the fourth byte, and leaves
  // edge colours unmixed with Outside.
  d.Path = TexturePath::OwnAlpha;
  d.Compression = TgaCompression::RunLength;
  d.Variants = 3;
  d.Fore = {{0.05f, 0.55f}, {0.9f, 1.05f}, {1.9f, 1.45f}, {2.7f, 1.62f}, {2.85f, 1.3f},
            {2.6f, 0.5f}, {2.1f, -0.1f}, {1.3f, -0.35f}, {0.5f, -0.25f}, {0.15f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.9f, 0.45f}, {1.7f, 0.15f}, {2.1f, -0.45f}, {2.0f, -1.15f},
            {1.5f, -1.7f}, {0.9f, -1.85f}, {0.35f, -1.6f}, {0.1f, -0.8f}};
  d.Outside = Hex(0x0E0C10);
  d.Body = {Hex(0x2A2420), Hex(0x3A2E24), Hex(0x5A4A38), false, Hex(0x2A2420)};

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.15f, 0.3f}, {60, 42, 26, 10, -10, -32, -55});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.9f, -0.35f}, {22, 2, -20, -42, -65, -88, -110});
  const std::vector<P2> white_spots = MarginSpots(fore, 0.2f, 0.24f, [](P2 p) { return p.s > 2.0f && p.c > 0.5f; });
  const std::vector<P2> fore_eyes = {{1.75f, 0.95f}, {2.1f, 0.5f}, {1.7f, 0.05f}};
  const std::vector<P2> hind_eyes = {{1.45f, -0.3f}, {1.5f, -0.85f}, {1.05f, -1.3f}};
  const Rgb blues[3][2] = {{Hex(0x1F6FE8), Hex(0x35A0F5)},
                           {Hex(0x1A5CD6), Hex(0x2E8FEA)},
                           {Hex(0x2A7CF0), Hex(0x52B6FA)}};
  const Rgb black = Hex(0x0F0D12), brown = Hex(0x7A5634), tan = Hex(0xA7835A);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    const float depth = w.Edge();
    if (!w.Upper) {
      // Underside: brown bands, eye spots ringed yellow.
      const auto& eyes = fw ? fore_eyes : hind_eyes;
      for (const P2& e : eyes) {
        const int ring = RingIndex(e, p, {0.04f, 0.12f, 0.16f, 0.19f});
        // Radii and colours pair up by index, so both lists must keep the same length. Eyes come
        // before the edge test and so stay on top of it.
        const Rgb rings[] = {Hex(0xF0EAD8), Hex(0x20160E), Hex(0xE7B43C), Hex(0x3A2614)};
        if (ring >= 0) return Sample{rings[ring]};
      }
      if (depth < 0.06f) return Sample{Hex(0x3A2A1C)};
      const float band = std::sin((p.s * 1.3f - p.c * 0.6f) * 9.0f);
      // Near the edge the mix rests at an even 0.5; from depth 0.6 inward the bands swing fully
      // between brown and tan.
      Rgb c = Mix(brown, tan, 0.5f + 0.5f * band * Smoothstep(0.2f, 0.6f, depth));
      if ((fw ? fv : hv).DistanceTo(p) < 0.02f) c = Scale(c, 0.7f);
      return Sample{c};
    }
    const float border = fw ? 0.2f : 0.15f;
    // Either line is enough: (2.5, 0.4) fails the first, 0.4 against 0.955, but passes the second
    // with 2.7 against 2.65.
    const bool tip = fw && (p.c > 1.08f - 0.05f * p.s || p.s + 0.5f * p.c > 2.65f);
    if (depth < border || tip) {
      if (fw && NearAny(white_spots, p, 0.05f)) return Sample{Hex(0xE8EEF6)};
      return Sample{black};
    }
    // Iridescent blue, brighter toward the middle of the wing.
    const float glow = Smoothstep(0.1f, 0.9f, depth) * (0.6f + 0.4f * std::sin(p.s * 2.2f + p.c * 1.3f));
    // The sine factor runs from 0.2 to 1, so glow stays within 0 to 1 as a mixing weight.
    Rgb c = Mix(blues[w.Variant][0], blues[w.Variant][1], glow);
    c = Mix(Scale(c, 0.55f), c, Smoothstep(0.0f, 0.7f, Distance(p, {0.0f, 0.1f})));
    if ((fw ? fv : hv).DistanceTo(p) < 0.018f) c = Scale(c, 0.75f);
    return Sample{c};
  };
  return d;
}

// Common blue: small; the male blue with a thin dark border and white fringe,
// the female brown with orange spots along the margins; a grey-beige
// underside with white-ringed black spots. 32-bit textures with own alpha.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

// Defines one species: file settings, wing control points, body colours and a paint callback. The
// control points go in before OutlineOf is called, because veins and margin spots are worked out
// from the resulting outlines. The callback captures these by value, so it stays valid after this
// function returns. It tests features from the edge inward and the first match wins, so the order
// of its returns decides what covers what.
SpeciesDef MakeCommonBlue() {
  SpeciesDef d;
  d.FileName = "CommonBlue.bfly";
  d.DisplayName = "Common Blue";
  d.ModelScale = 112;
  d.Path = TexturePath::OwnAlpha;
  d.Compression = TgaCompression::Uncompressed;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.52f}, {0.8f, 0.9f}, {1.7f, 1.22f}, {2.3f, 1.32f}, {2.42f, 1.0f},
            {2.15f, 0.35f}, {1.65f, -0.15f}, {1.0f, -0.22f}, {0.2f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.8f, 0.42f}, {1.48f, 0.16f}, {1.78f, -0.38f}, {1.6f, -1.0f},
            {1.05f, -1.38f}, {0.45f, -1.35f}, {0.1f, -0.7f}};
  d.Outside = Hex(0xC8C4D8);
  d.Body = {Hex(0x3A3C48), Hex(0x44465A), Hex(0x8A8CA0), false, Hex(0x3A3C48)};
  d.Body.AbdomenLength = 1.3f;
  d.Body.Antenna = Hex(0x2A2A2A);
  d.Body.Club = Hex(0xE0D8C0);

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.0f, 0.3f}, {58, 38, 20, 2, -22, -45});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.75f, -0.32f}, {20, -5, -30, -55, -80, -105});
  // Drops candidates on the stretch near the body, where s is at most 0.9 and c at least -0.9.
  auto outer = [](P2 p) { return p.s > 0.9f || p.c < -0.9f; };
  const std::vector<P2> fore_orange = MarginSpots(fore, 0.13f, 0.2f, [](P2 p) { return p.s > 1.4f && p.c < 0.9f; });
  const std::vector<P2> hind_orange = MarginSpots(hind, 0.13f, 0.2f, outer);
  const std::vector<P2> under_spots = {{1.2f, 0.5f}, {1.5f, 0.65f}, {1.75f, 0.55f}, {1.9f, 0.35f},
                                       {1.7f, 0.05f}, {0.9f, 0.35f}, {0.9f, -0.35f}, {1.2f, -0.5f},
                                       {1.35f, -0.8f}, {1.0f, -1.0f}, {0.6f, -0.9f}, {0.5f, -0.3f}};
  const Rgb male_blue = Hex(0x6E8FE8), violet = Hex(0x8C86E6), brown = Hex(0x6A4E36);
  const Rgb orange = Hex(0xF08A30), white = Hex(0xF6F6F4), dark = Hex(0x2A2630);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    const float depth = w.Edge();
    // Depth is negative outside both wings, so those points come back white as well.
    if (depth < 0.05f) return Sample{white};  // the fringe
    if (!w.Upper) {
      const Rgb ground = fw ? Hex(0xCFC6B8) : Hex(0xB8B0A4);
      for (const P2& s : under_spots) {
        // Both wings share one spot list, split by c. The ranges overlap between -0.1 and 0.1, so
        // the spot at c = 0.05 shows on either wing.
        const bool mine = fw ? s.c > -0.1f : s.c < 0.1f;
        if (!mine) continue;
        const float e = Distance(p, s);
        if (e < 0.05f) return Sample{dark};
        if (e < 0.08f) return Sample{white};
      }
      if (NearAny(fw ? fore_orange : hind_orange, p, 0.06f) && depth < 0.22f) return Sample{orange};
      return Sample{Mix(Hex(0x7A8AA8), ground, Smoothstep(0.0f, 0.6f, Distance(p, {0.0f, 0.1f})))};
    }
    const bool female = w.Variant == 1;
    // The fringe has already taken depths below 0.05, which leaves a border 0.04 wide.
    if (depth < 0.09f) return Sample{female ? Scale(brown, 0.7f) : dark};
    if (female) {
      // Centres sit about 0.13 deep, so a radius of 0.07 would reach out to 0.06; the border test
      // above trims that outer part.
      if (NearAny(fw ? fore_orange : hind_orange, p, 0.07f)) return Sample{orange};
      Rgb c = Mix(Mix(brown, male_blue, 0.35f), brown, Smoothstep(0.0f, 0.7f, Distance(p, {0.0f, 0.1f})));
      return Sample{c};
    }
    // Violet up to 0.2 from the wing base, fully blue from 1.2; at 0.7 the two mix evenly.
    Rgb c = Mix(violet, male_blue, Smoothstep(0.2f, 1.2f, Distance(p, {0.0f, 0.1f})));
    if ((fw ? fv : hv).DistanceTo(p) < 0.012f && depth < 0.5f) c = Scale(c, 0.75f);
    return Sample{c};
  };
  return d;
}

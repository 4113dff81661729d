// Swallowtail: pointed forewings and tailed hindwings, yellow with black
// tiger stripes and margins, a blue band and an orange-red eye near the tail.
// The second variant is the dark female form.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

SpeciesDef MakeSwallowtail() {
  SpeciesDef d;
  d.FileName = "Swallowtail.bfly";
  d.DisplayName = "Swallowtail";
  d.ModelScale = 158;
  d.Path = TexturePath::ColourKey;
  d.Compression = TgaCompression::Uncompressed;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.55f}, {0.9f, 1.0f}, {1.9f, 1.45f}, {2.7f, 1.78f}, {2.72f, 1.4f},
            {2.35f, 0.55f}, {1.85f, -0.1f}, {0.9f, -0.18f}, {0.2f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.9f, 0.42f}, {1.6f, 0.12f}, {1.88f, -0.4f}, {1.72f, -0.92f},
            {1.45f, -1.22f}, {1.34f, -1.45f}, {1.36f, -1.95f}, {1.24f, -2.2f}, {1.1f, -1.95f},
            {1.02f, -1.55f}, {0.7f, -1.62f}, {0.35f, -1.5f}, {0.1f, -0.8f}};
  d.Outside = Hex(0x100C0A);
  d.Body = {Hex(0x1C1810), Hex(0x2A2416), Hex(0xD9C25A), false, Hex(0x1C1810)};

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.1f, 0.35f}, {62, 44, 28, 12, -8, -35});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.85f, -0.35f}, {22, 0, -22, -48, -72, -100});
  auto outer = [](P2 p) { return p.s > 1.0f || p.c < -1.0f; };
  const std::vector<P2> fore_lunules = MarginSpots(fore, 0.1f, 0.2f, outer);
  const std::vector<P2> hind_lunules = MarginSpots(hind, 0.09f, 0.2f, [](P2 p) { return p.s > 1.0f && p.c > -1.3f; });
  const Rgb black = Hex(0x15110D);
  const Rgb yellow[2] = {Hex(0xF7D23E), Hex(0x2A241C)};  // the dark female
  const Rgb pale = Hex(0xF3E39A), blue = Hex(0x3F74C8), red = Hex(0xE0502A);

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const bool dark = w.Variant == 1;
    const Rgb base = w.Upper ? yellow[w.Variant] : (dark ? Hex(0x4A4030) : pale);
    const float depth = w.Edge();
    const P2 p = w.p;
    // The orange-red eye at the inner corner of the hindwing.
    const P2 eye{1.02f, -1.38f};
    if (!fw && Distance(p, eye) < 0.13f) return Sample{Distance(p, eye) < 0.06f ? black : red};
    // Margins: narrow along the body side, broad along the outer edge, where
    // pale half-moons sit (and, on the hindwing, blue scales inside them).
    const float outer = Smoothstep(0.7f, 1.2f, std::hypot(p.s, p.c + 0.2f));
    const float border = 0.07f + (fw ? 0.2f : 0.3f) * outer;
    if (depth < border) {
      if (outer > 0.5f && depth > 0.03f && NearAny(fw ? fore_lunules : hind_lunules, p, 0.062f)) {
        return Sample{dark ? Mix(base, pale, 0.35f) : pale};
      }
      if (!fw && outer > 0.5f && depth > 0.19f) return Sample{w.Upper ? blue : Hex(0xE08A3A)};
      return Sample{black};
    }
    // The broad black band along the hindwing's inner edge.
    if (!fw && p.s < 0.32f + 0.1f * p.c) return Sample{black};
    // Tiger stripes from the leading edge, the first running on into the
    // hindwing, the outer ones shorter.
    const float across = p.s + 0.45f * p.c;
    const float stripes[] = {0.42f, 0.95f, 1.45f, 1.95f};
    const float widths[] = {0.12f, 0.08f, 0.1f, 0.07f};
    const float reach[] = {-1.2f, 0.15f, 0.55f, 0.95f};  // lowest c each stripe reaches
    for (int i = 0; i < 4; ++i) {
      if (std::fabs(across - stripes[i]) < widths[i] && p.c > reach[i]) return Sample{black};
    }
    if (fw && p.c > 1.1f + 0.12f * (p.s - 1.0f)) return Sample{black};  // black costa
    if ((fw ? fv : hv).DistanceTo(p) < 0.022f) return Sample{black};
    return Sample{base};
  };
  return d;
}

// Peacock: scalloped rust-red wings with four large eye spots in blue, black
// and yellow; a near-black underside.
#include <cmath>

#include "tools/species/catalog.h"
#include "tools/species/patterns.h"

// Describes a species with scalloped outlines and a Paint closure that holds its own copies of the
// veins, colours and eye centres. The underside returns early with streaks alone. On the upper
// side the border comes first, then the eye of the wing in question, and what is left gets the
// shaded red ground with darker veins.
SpeciesDef MakePeacock() {
  SpeciesDef d;
  d.FileName = "Peacock.bfly";
  d.DisplayName = "Peacock";
  d.ModelScale = 135;
  d.Path = TexturePath::ColourKey;
  d.Compression = TgaCompression::Uncompressed;
  d.Variants = 2;
  d.Fore = {{0.05f, 0.55f}, {0.9f, 1.0f}, {1.8f, 1.35f}, {2.45f, 1.5f}, {2.6f, 1.2f},
            {2.35f, 0.8f}, {2.4f, 0.45f}, {1.95f, -0.05f}, {1.3f, -0.3f}, {0.6f, -0.25f},
            {0.15f, -0.05f}};
  d.Hind = {{0.05f, 0.3f}, {0.9f, 0.42f}, {1.62f, 0.15f}, {1.9f, -0.35f}, {1.8f, -0.85f},
            {1.45f, -1.3f}, {0.95f, -1.55f}, {0.5f, -1.5f}, {0.18f, -1.2f}, {0.08f, -0.6f}};
  d.Scallop = 0.07f;
  d.ScallopCount = 22;
  d.Outside = Hex(0x1A100C);
  d.Body = {Hex(0x2A1C16), Hex(0x2E201A), Hex(0x3A2A20), false, Hex(0x2A1C16)};

  const Outline fore = OutlineOf(d, true), hind = OutlineOf(d, false);
  const Veins fv = RadialVeins(fore, {0.1f, 0.2f}, {1.1f, 0.3f}, {58, 40, 22, 4, -20, -45});
  const Veins hv = RadialVeins(hind, {0.1f, 0.05f}, {0.8f, -0.35f}, {20, -5, -30, -55, -80, -105});
  const Rgb reds[2] = {Hex(0xB22E22), Hex(0xA8361E)};
  const Rgb dark = Hex(0x2A1A14), blue = Hex(0x4E7FD0), yellow = Hex(0xE8D27A);
  const Rgb black = Hex(0x120C0A), white = Hex(0xF0EEE6);
  const P2 fore_eye{2.05f, 1.05f}, hind_eye{1.35f, -0.55f};

  d.Paint = [=](const WingPoint& w) {
    const bool fw = w.OnFore();
    const P2 p = w.p;
    const float depth = w.Edge();
    if (!w.Upper) {
      // Near black, finely streaked like bark.
      const float streak = 0.5f + 0.5f * std::sin(p.s * 31.0f + std::sin(p.c * 13.0f) * 2.0f);
      // The inner sine shifts the phase by up to 2 radians, so streaks about 0.2 apart waver by
      // some 0.06 in s.
      Rgb c = Mix(Hex(0x141010), Hex(0x2C2420), streak * 0.7f);
      if (Distance(p, {0.2f, -0.3f}) > 1.5f && depth < 0.12f) c = Mix(c, Hex(0x3A302A), 0.5f);
      return Sample{c};
    }
    if (depth < 0.12f) return Sample{Mix(dark, Hex(0x5A4A40), 0.2f)};
    if (fw) {
      // The forewing eye: a yellow-ringed patch with blue and black, below a
      // black costal bar with pale marks.
      const float e = std::hypot(p.s - fore_eye.s, (p.c - fore_eye.c) * 1.25f);
      // Stretching c by 1.25 flattens the eye: it reaches 0.42 along s but about 0.34 along c. The
      // limits must stay in rising order, as each test relies on the smaller ones having returned.
      if (e < 0.42f) {
        if (e < 0.1f) return Sample{black};
        // The white glint is centred at e of about 0.11, so the black centre, tested first, cuts
        // off its near side.
        if (e < 0.2f) return Sample{Distance(p, {2.12f, 1.12f}) < 0.05f ? white : blue};
        if (e < 0.3f) return Sample{Mix(black, blue, 0.35f)};
        if (e < 0.36f) return Sample{yellow};
        return Sample{Mix(yellow, reds[w.Variant], 0.6f)};
      }
      if (p.c > 1.0f + 0.1f * (p.s - 1.0f) && p.s < 1.75f) {
        // Marks fall at s 0.84 to 1.0 and 1.26 to 1.42; a third starts at 1.68 and is cut short
        // where the bar ends at 1.75.
        const bool mark = std::fmod(p.s, 0.42f) < 0.16f && p.s > 0.6f;
        return Sample{mark ? yellow : black};
      }
    } else {
      const float e = Distance(p, hind_eye);
      if (e < 0.48f) {
        if (e < 0.2f) return Sample{Distance(p, {1.28f, -0.5f}) < 0.05f ? white : blue};
        if (e < 0.32f) return Sample{black};
        if (e < 0.4f) return Sample{Hex(0xBFB6A8)};
        return Sample{dark};
      }
    }
    // Dark toward the base and the outer margin, rust red in between.
    Rgb c = reds[w.Variant];
    c = Mix(dark, c, Smoothstep(0.2f, 0.8f, Distance(p, {0.0f, 0.1f})));
    // Starts at 0.12, where the border test stops, so the red rises out of the dark without a hard
    // step. Change the two together.
    c = Mix(dark, c, Smoothstep(0.12f, 0.3f, depth));
    if ((fw ? fv : hv).DistanceTo(p) < 0.015f) c = Scale(c, 0.8f);
    return Sample{c};
  };
  return d;
}

#include "tools/species/texture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSupersample = 4;  // samples per pixel along each axis
constexpr float kOverlapShadow = 0.025f;  // wing units

uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void PaintWingRegion(const SpeciesDef& def, const WingFrame& frame, int variant, bool upper,
                     Picture* pic) {
  const PixelRect& r = upper ? kUpperRect : kUnderRect;
  const float n = kSupersample * kSupersample;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      Rgb sum;
      float covered = 0, opacity = 0;
      for (int j = 0; j < kSupersample; ++j) {
        for (int i = 0; i < kSupersample; ++i) {
          WingPoint w;
          w.p = frame.FromPicture(x + (i + 0.5f) / kSupersample, y + (j + 0.5f) / kSupersample, upper);
          w.Fore = frame.ForeGrid.At(w.p);
          w.Hind = frame.HindGrid.At(w.p);
          if (w.Fore >= 0 && w.Hind >= 0) continue;
          w.Upper = upper;
          w.Variant = variant;
          Sample s = def.Paint(w);
          // A faint shadow along the edge of the wing that lies on top.
          const float under = w.OnFore() ? w.Hind : w.Fore;
          if (under < 0 && w.Edge() < kOverlapShadow) s.Colour = Scale(s.Colour, 0.78f);
          sum = {sum.r + s.Colour.r, sum.g + s.Colour.g, sum.b + s.Colour.b};
          covered += 1;
          opacity += s.Opacity;
        }
      }
      const size_t at = size_t(y) * pic->Width + x;
      if (covered > 0) {
        pic->Colour[at] = Scale(sum, 1.0f / covered);
        pic->Coverage[at] = opacity / n;
      }
    }
  }
}

// Body parts: x runs along the part, y around it; a little shading across y
// and rings or dots along the abdomen.
void PaintBody(const SpeciesDef& def, Picture* pic) {
  const BodyStyle& b = def.Body;
  auto fill = [&](const PixelRect& r, auto colour_at) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        const float u = (x + 0.5f - r.x) / r.w, v = (y + 0.5f - r.y) / r.h;
        const size_t at = size_t(y) * pic->Width + x;
        pic->Colour[at] = colour_at(u, v);
        pic->Coverage[at] = 1.0f;
      }
    }
  };
  auto fuzz = [](float u, float v) { return 0.92f + 0.08f * std::sin(u * 97.0f + v * 41.0f); };
  // The head's big dark eyes sit on its flanks (v 0 and 0.5 are its sides),
  // over the front two thirds.
  fill(kHeadRect, [&](float u, float v) {
    const float side = std::min({v, std::fabs(v - 0.5f), 1.0f - v});
    const float du = (u - 0.52f) / 0.36f, dv = side / 0.12f;
    return du * du + dv * dv < 1.0f ? b.Eye : Scale(b.Head, fuzz(u, v));
  });
  fill(kThoraxRect, [&](float u, float v) { return Scale(b.Thorax, fuzz(u, v)); });
  fill(kAbdomenRect, [&](float u, float v) {
    const float ring = std::fabs(std::fmod(u * 9.0f, 1.0f) - 0.5f);
    bool mark;
    if (b.Dots) {
      // Two rows of dots on the flanks (v near 0.25 and 0.75 are the sides).
      const float du = std::fmod(u * 9.0f, 1.0f) - 0.5f;
      const float dv = std::min(std::fabs(v - 0.25f), std::fabs(v - 0.75f)) * 4.0f;
      mark = du * du + dv * dv < 0.12f;
    } else {
      mark = ring > 0.38f;
    }
    return Scale(mark ? b.Stripe : b.Abdomen, fuzz(u, v));
  });
  fill(kAntennaRect, [&](float u, float) { return u > 0.85f ? b.Club : b.Antenna; });
}

}  // namespace

Picture PaintSpeciesPicture(const SpeciesDef& def, const WingFrame& frame, int variant) {
  Picture pic;
  pic.Colour.assign(size_t(pic.Width) * pic.Height, def.Outside);
  pic.Coverage.assign(size_t(pic.Width) * pic.Height, 0.0f);
  PaintWingRegion(def, frame, variant, true, &pic);
  PaintWingRegion(def, frame, variant, false, &pic);
  PaintBody(def, &pic);
  return pic;
}

void KeyBytes(const SpeciesDef& def, uint8_t key[3]) {
  key[0] = ToByte(def.Outside.r);
  key[1] = ToByte(def.Outside.g);
  key[2] = ToByte(def.Outside.b);
}

TgaWriteImage TextureImage(const SpeciesDef& def, const Picture& pic) {
  TgaWriteImage img;
  img.Width = pic.Width;
  img.Height = pic.Height;
  const bool own_alpha = def.Path == TexturePath::OwnAlpha;
  img.BitsPerPixel = own_alpha ? 32 : 24;
  uint8_t key[3];
  KeyBytes(def, key);
  for (size_t i = 0; i < pic.Colour.size(); ++i) {
    const float cov = pic.Coverage[i];
    Rgb c = pic.Colour[i];
    if (def.Path == TexturePath::ColourKey) {
      c = Mix(def.Outside, c, cov);
    } else if (def.Path == TexturePath::Brightness) {
      c = Scale(c, cov);  // against black, so the brightest channel fades out
    }
    uint8_t px[3] = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
    // Only what lies wholly outside may carry the key colour.
    if (def.Path == TexturePath::ColourKey && cov > 0 && px[0] == key[0] && px[1] == key[1] &&
        px[2] == key[2]) {
      px[2] = key[2] < 255 ? key[2] + 1 : key[2] - 1;
    }
    img.Pixels.insert(img.Pixels.end(), px, px + 3);
    if (own_alpha) img.Pixels.push_back(ToByte(cov));
  }
  return img;
}

TgaWriteImage AlphaMapImage(const Picture& pic) {
  TgaWriteImage img;
  img.Width = pic.Width;
  img.Height = pic.Height;
  img.BitsPerPixel = 24;
  for (float cov : pic.Coverage) {
    const uint8_t g = ToByte(cov);
    img.Pixels.insert(img.Pixels.end(), {g, g, g});
  }
  return img;
}

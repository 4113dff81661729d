#include "tools/bfly/make/make_species.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/bfly/make/mask_shape.h"
#include "tools/bfly/make/shape.h"
#include "tools/bfly/make/upright.h"
#include "tools/bflywrite/ms3d_writer.h"
#include "tools/bflywrite/tga_writer.h"
#include "tools/species/atlas.h"
#include "tools/species/mesh.h"
#include "tools/species/species.h"
#include "tools/species/texture.h"

namespace {

// Distance from the axis to the wing tips in model units: that of the
// shipped species, so a made one flies at their sizes.
constexpr float kHalfSpanUnits = 2.7f;
constexpr float kHeadFront = 1.0f;  // the model's head reaches z = 1
constexpr int kGridPerTexel = 2;    // the outline is kept at half-texel steps

// Where the wing coordinates (s out from the wing joint, c forward) of a
// flat wing lie in an upright picture.
struct PictureFrame {
  float AxisX = 0, ZeroRow = 0, PixelsPerUnit = 1;
  bool Mirrored = false;  // an underside photographed from below
  void At(P2 p, bool left, float* x, float* y) const {
    const float d = (kWingJointX + p.s) * PixelsPerUnit;
    *x = AxisX + ((left != Mirrored) ? -d : d);
    *y = ZeroRow - (kWingJointZ + p.c) * PixelsPerUnit;
  }
};

PictureFrame FrameOf(const UprightButterfly& up, float* abdomen) {
  PictureFrame f;
  f.AxisX = up.AxisX;
  f.PixelsPerUnit = std::max(up.HalfSpan, 1.0f) / kHalfSpanUnits;
  f.ZeroRow = up.BodyTop + kHeadFront * f.PixelsPerUnit;
  if (abdomen) {
    const float length = (up.BodyBottom - up.BodyTop) / f.PixelsPerUnit;
    *abdomen = std::clamp(length - kHeadFront, 0.8f, 2.2f);
  }
  return f;
}

float MaskAt(const cv::Mat& mask, float x, float y) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  if (xi < 0 || yi < 0 || xi >= mask.cols || yi >= mask.rows) return 0.0f;
  return mask.at<uint8_t>(yi, xi) ? 1.0f : 0.0f;
}

// The wing pair as one outline, both sides of the picture averaged (they
// differ by the photo's faults, not by the butterfly), kept as a signed
// distance grid; the frame maps it into the texture's wing regions.
WingFrame MakeFrame(const UprightButterfly& up, const PictureFrame& pf) {
  // Bounds of the wings in wing coordinates.
  float s1 = 0.1f, c0 = 1e30f, c1 = -1e30f;
  for (int y = 0; y < up.Mask.rows; ++y) {
    const uint8_t* row = up.Mask.ptr<uint8_t>(y);
    for (int x = 0; x < up.Mask.cols; ++x) {
      if (!row[x]) continue;
      const float s = std::fabs(x + 0.5f - pf.AxisX) / pf.PixelsPerUnit - kWingJointX;
      if (s < 0) continue;
      const float c = (pf.ZeroRow - y - 0.5f) / pf.PixelsPerUnit - kWingJointZ;
      s1 = std::max(s1, s);
      c0 = std::min(c0, c);
      c1 = std::max(c1, c);
    }
  }
  // The fan's root (c = 0.15) must lie within the region it spreads over.
  c0 = std::min(c0, 0.0f) - 0.05f;
  c1 = std::max(c1, 0.3f) + 0.05f;
  WingFrame f;
  const float s0 = 0.0f;
  f.Fit(s0, c0, s1, c1);

  DistanceGrid g;
  const float pad = 8.0f / f.K;
  g.Step = 1.0f / (f.K * kGridPerTexel);
  g.S0 = s0 - pad;
  g.C0 = c0 - pad;
  g.Cols = int(std::ceil((s1 - s0 + 2 * pad) / g.Step)) + 2;
  g.Rows = int(std::ceil((c1 - c0 + 2 * pad) / g.Step)) + 2;
  cv::Mat inside(g.Rows, g.Cols, CV_8U);
  for (int r = 0; r < g.Rows; ++r) {
    for (int col = 0; col < g.Cols; ++col) {
      const P2 p{g.S0 + col * g.Step, g.C0 + r * g.Step};
      float xl, yl, xr, yr;
      pf.At(p, true, &xl, &yl);
      pf.At(p, false, &xr, &yr);
      const float a = 0.5f * (MaskAt(up.Mask, xl, yl) + MaskAt(up.Mask, xr, yr));
      inside.at<uint8_t>(r, col) = (p.s >= 0 && a >= 0.5f) ? 255 : 0;
    }
  }
  cv::Mat in, out;
  cv::distanceTransform(inside, in, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  cv::distanceTransform(255 - inside, out, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  g.Values.resize(size_t(g.Cols) * g.Rows);
  for (int r = 0; r < g.Rows; ++r) {
    for (int col = 0; col < g.Cols; ++col) {
      const bool on = inside.at<uint8_t>(r, col) != 0;
      const float d = on ? -(in.at<float>(r, col) - 0.5f) : out.at<float>(r, col) - 0.5f;
      g.Values[size_t(r) * g.Cols + col] = d * g.Step;
    }
  }
  f.ForeGrid = g;
  // No hindwing of its own: the whole pair is one outline, nothing overlaps.
  f.HindGrid = g;
  std::fill(f.HindGrid.Values.begin(), f.HindGrid.Values.end(), 1e3f);
  return f;
}

Rgb ToRgb(cv::Vec3f c) { return {c[0], c[1], c[2]}; }

// How opaque the wing is at p: a clear panel lets the backdrop through from
// either side.
float WingOpacityAt(const UprightButterfly& up, const PictureFrame& pf, P2 p) {
  float xl, yl, xr, yr;
  pf.At(p, true, &xl, &yl);
  pf.At(p, false, &xr, &yr);
  const cv::Mat& o = up.Opacity;
  auto at = [&o](float x, float y) {
    const int xi = std::clamp(int(std::lround(x)), 0, o.cols - 1);
    const int yi = std::clamp(int(std::lround(y)), 0, o.rows - 1);
    return o.at<float>(yi, xi);
  };
  return 0.5f * (at(xl, yl) + at(xr, yr));
}

cv::Vec3f WingColour(const UprightButterfly& up, const PictureFrame& pf, P2 p) {
  float xl, yl, xr, yr;
  pf.At(p, true, &xl, &yl);
  pf.At(p, false, &xr, &yr);
  return 0.5f * (SampleColour(up.Colour, xl, yl) + SampleColour(up.Colour, xr, yr));
}

// The underside painted from the upper side: darker and less saturated, as
// the undersides of most butterflies are.
Rgb Duller(Rgb c) {
  const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  const Rgb faded = Mix(Rgb{grey, grey, grey}, c, 0.55f);
  return Scale(faded, 0.72f);
}

SpeciesDef Definition(const MakeOptions& o, const UprightButterfly& top, const PictureFrame& topFrame,
                      const UprightButterfly* under, const PictureFrame& underFrame, float abdomen) {
  SpeciesDef d;
  d.FileName = "made.bfly";
  d.DisplayName = o.Name;
  d.ModelScale = uint8_t(o.ModelScale);
  d.Path = TexturePath::OwnAlpha;
  d.Compression = TgaCompression::RunLength;
  const Rgb body = ToRgb(top.BodyColour);
  d.Outside = Scale(body, 0.8f);
  d.Body.Thorax = body;
  d.Body.Abdomen = body;
  d.Body.Head = Scale(body, 0.9f);
  d.Body.Stripe = Mix(body, Rgb{1, 1, 1}, 0.25f);
  d.Body.AbdomenLength = abdomen;
  d.Body.Legs = false;  // hidden under flat wings, and they would cost a fifth of the triangles
  d.Paint = [&top, topFrame, under, underFrame](const WingPoint& w) {
    const float opacity = WingOpacityAt(top, topFrame, w.p);
    if (w.Upper) return Sample{ToRgb(WingColour(top, topFrame, w.p)), opacity};
    if (under) return Sample{ToRgb(WingColour(*under, underFrame, w.p)), opacity};
    return Sample{Duller(ToRgb(WingColour(top, topFrame, w.p))), opacity};
  };
  return d;
}

bool Upright(const RgbaPicture& picture, const RgbaPicture* mask, UprightButterfly* up,
             int* candidates, std::string* found) {
  ButterflyShape shape;
  const bool shaped = mask ? ShapeFromMask(picture, *mask, &shape, found)
                           : FindButterflyShape(picture, &shape, found);
  if (!shaped) return false;
  *candidates = shape.Candidates;
  return StraightenButterfly(shape, up, found);
}

}  // namespace

bool MakeSpeciesFromPicture(const RgbaPicture& picture, const MakeOptions& options,
                            BflyWriteSpec* layout, MakeReport* report, std::string* found) {
  UprightButterfly top, under;
  int candidates = 1, underCandidates = 1;
  if (!Upright(picture, options.Mask, &top, &candidates, found)) return false;
  if (options.Underside &&
      !Upright(*options.Underside, nullptr, &under, &underCandidates, found)) {
    *found = "the underside picture: " + *found;
    return false;
  }
  float abdomen = 1.55f;
  const PictureFrame topFrame = FrameOf(top, &abdomen);
  PictureFrame underFrame = options.Underside ? FrameOf(under, nullptr) : topFrame;
  underFrame.Mirrored = true;
  const WingFrame frame = MakeFrame(top, topFrame);
  const SpeciesDef def = Definition(options, top, topFrame, options.Underside ? &under : nullptr,
                                    underFrame, abdomen);

  const Ms3dWriteModel model = BuildButterflyModel(def, frame);
  if (!ModelIsFinite(model) || !WingsStayInTheirRegions(model)) {
    *found = "found a shape whose wings do not fit a model (it may not be a butterfly)";
    return false;
  }
  layout->Name = options.Name;
  layout->ModelScale = uint8_t(options.ModelScale);
  layout->HasAlphaMap = false;
  layout->Entries.clear();
  BflyWriteEntry modelEntry{BflyKindModel, 0, {}};
  std::string error;
  if (!EncodeMs3d(model, 4, &modelEntry.Data, &error)) {
    *found = error;
    return false;
  }
  layout->Entries.push_back(std::move(modelEntry));
  const Picture painted = PaintSpeciesPicture(def, frame, 0);
  BflyWriteEntry texture{BflyKindTexture, BflyModeOpaque, {}};
  if (!EncodeTga(TextureImage(def, painted), def.Compression, &texture.Data, &error)) {
    *found = error;
    return false;
  }
  layout->Entries.push_back(std::move(texture));
  report->Tilt = top.Tilt;
  report->Symmetry = top.Symmetry;
  report->Triangles = int(model.Triangles.size());
  report->Candidates = candidates;
  return true;
}

#include "tools/species/mesh.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kFineRays = 360;    // rays that measure the painted wing's reach
constexpr int kMaxWingRays = 28;  // triangles per wing layer
// How far the wing normals turn away from the root toward the rim, in radians
// at the farthest point. Bent normals light an edge-on wing's outer parts but
// dim every wing that faces the light, which is most of what is seen (the
// light sits near the camera): with 20 butterflies in flight the lit share of
// the texels' brightness fell from 66% flat to 61% at 0.5 and 46% at 1.3
// (species_looks brightness), and more pixels went near black, so the wings
// keep their faces' normals.
constexpr float kWingBend = 0.0f;
constexpr int8_t kBodyJoint = 0, kLeftJoint = 1, kRightJoint = 2;

struct Corner {
  Vec3 Position;
  Vec3 Normal;
  float U, V;  // picture position as a fraction, V top down (the file's t)
};

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalised(Vec3 v) {
  const float l = std::sqrt(Dot(v, v));
  return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 1, 0};
}

// Collects vertices (shared by position and joint) and triangles per group.
class ModelBuilder {
 public:
  explicit ModelBuilder(Ms3dWriteModel* m) : m_(m) {}

  void BeginGroup(const char* name) {
    Ms3dWriteGroup g;
    g.Name = name;
    g.MaterialIndex = 0;
    m_->Groups.push_back(g);
  }

  // Adds a triangle, turning its winding so that its front face looks along
  // `facing` (the layer's side), whatever order the corners came in.
  void Triangle(Corner a, Corner b, Corner c, int8_t joint, Vec3 facing) {
    const Vec3 n = Cross(Sub(b.Position, a.Position), Sub(c.Position, a.Position));
    if (Dot(n, n) < 1e-14f) return;  // degenerate
    if (Dot(n, facing) < 0) std::swap(b, c);
    Ms3dWriteTriangle t;
    const Corner* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      t.VertexIndices[i] = Vertex(corners[i]->Position, joint);
      t.Normals[i] = corners[i]->Normal;
      t.S[i] = corners[i]->U;
      t.T[i] = corners[i]->V;
    }
    t.GroupIndex = uint8_t(m_->Groups.size() - 1);
    m_->Groups.back().TriangleIndices.push_back(uint16_t(m_->Triangles.size()));
    m_->Triangles.push_back(t);
  }

 private:
  uint16_t Vertex(Vec3 p, int8_t joint) {
    const auto key = std::make_tuple(Bits(p.x), Bits(p.y), Bits(p.z), joint);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    Ms3dWriteVertex v;
    v.Position = p;
    v.BoneId = joint;
    m_->Vertices.push_back(v);
    const uint16_t i = uint16_t(m_->Vertices.size() - 1);
    index_[key] = i;
    return i;
  }
  static uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }

  Ms3dWriteModel* m_;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t, int8_t>, uint16_t> index_;
};

float RectU(const PixelRect& r, float f) { return (r.x + 0.5f + f * (r.w - 1)) / kAtlasSize; }
float RectV(const PixelRect& r, float f) { return (r.y + 0.5f + f * (r.h - 1)) / kAtlasSize; }

// One cross-section of the trunk: an ellipse across z (half width along x,
// half height along y, centre height y) or, with both halves zero, a point.
struct Ring {
  float Z, HalfWidth, HalfHeight, CentreY;
};

// Corners round a ring: four (the body is a few pixels across where the
// saver draws it; smooth normals round it off), the first on the +x side,
// the texture's v going round with phi as it always has (v 0.25 on top).
constexpr int kBodySides = 4;

// Position and normal of corner j of ring k; `slope` is how fast the ring
// grows toward the front (radius per unit z), which tilts the normal.
Corner RingCorner(const Ring& r, int j, float slope) {
  const float phi = 2 * kPi * j / kBodySides, c = std::cos(phi), s = std::sin(phi);
  Corner k;
  k.Position = {r.HalfWidth * c, r.CentreY + r.HalfHeight * s, r.Z};
  const float w = std::fmax(r.HalfWidth, 1e-3f), h = std::fmax(r.HalfHeight, 1e-3f);
  k.Normal = Normalised({c * h, s * w, -slope * std::fmax(w, h)});
  return k;
}

// A length of the trunk from rings[0] (front) to rings.back(), painted from
// one picture of the body strip: u runs along it with z, v round it. A ring
// that is a point closes the part with a fan.
void TrunkPart(ModelBuilder* b, const PixelRect& rect, const std::vector<Ring>& rings) {
  const float z0 = rings.front().Z, z1 = rings.back().Z;
  auto radius = [](const Ring& r) { return 0.5f * (r.HalfWidth + r.HalfHeight); };
  auto slope = [&](size_t k) {
    const Ring& a = rings[k > 0 ? k - 1 : k];
    const Ring& c = rings[k + 1 < rings.size() ? k + 1 : k];
    return a.Z != c.Z ? (radius(a) - radius(c)) / (a.Z - c.Z) : 0.0f;
  };
  auto corner = [&](size_t k, int j) {
    Corner c = RingCorner(rings[k], j, slope(k));
    if (radius(rings[k]) <= 0) c.Normal = {0, 0, k == 0 ? 1.0f : -1.0f};  // a pointed end
    c.U = RectU(rect, (z0 - rings[k].Z) / (z0 - z1));
    c.V = RectV(rect, float(j) / kBodySides);
    return c;
  };
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    for (int j = 0; j < kBodySides; ++j) {
      const Corner c[4] = {corner(k, j), corner(k + 1, j), corner(k + 1, j + 1), corner(k, j + 1)};
      // A convex body: every face looks away from the axis.
      const float phi = 2 * kPi * (j + 0.5f) / kBodySides;
      const Vec3 out{std::cos(phi), std::sin(phi), 0.0f};
      b->Triangle(c[0], c[1], c[2], kBodyJoint, out);  // a pointed end drops one of the
      b->Triangle(c[0], c[2], c[3], kBodyJoint, out);  // two as degenerate
    }
  }
}

// Head (its big eyes painted on its flanks), thorax round the wing roots and
// the long abdomen drooping a little toward its tip, as rings along z: the
// head's front at z = 1, the abdomen's tip at -AbdomenLength.
void BuildTrunk(ModelBuilder* b, const BodyStyle& s) {
  const float tr = s.ThoraxRadius, ar = s.AbdomenRadius, al = s.AbdomenLength;
  const Ring neck{0.71f, 0.08f, 0.08f, 0.0f};
  TrunkPart(b, kHeadRect, {{1.0f, 0, 0, 0.0f}, {0.85f, 0.19f, 0.15f, 0.0f}, neck});
  const Ring waist{-0.06f, 0.6f * ar, 0.6f * ar, -0.04f};
  TrunkPart(b, kThoraxRect, {neck, {0.52f, 0.87f * tr, 0.87f * tr, 0.0f}, {0.22f, tr, tr, 0.0f}, waist});
  // Along the abdomen t runs from 0 at the thorax to 1 at the tip.
  auto abdomen = [&](float t, float width) {
    return Ring{0.02f - (0.02f + al) * t, width * ar, width * ar, -0.04f - 0.08f * t * t};
  };
  TrunkPart(b, kAbdomenRect, {waist, abdomen(0.36f, 0.89f), abdomen(0.75f, 0.65f), abdomen(1.0f, 0.0f)});
}

// A thin wedge from `from` to `to`, `width` across at `to` along `across`,
// facing `facing`; painted from the antenna picture, u from u_from to u_to
// (dark shaft, then the club beyond u = 0.85).
void Wedge(ModelBuilder* b, Vec3 from, Vec3 to, Vec3 across, float width, Vec3 facing, float u_from,
           float u_to) {
  const Vec3 half{across.x * width * 0.5f, across.y * width * 0.5f, across.z * width * 0.5f};
  Corner c[3];
  c[0].Position = from;
  c[1].Position = {to.x + half.x, to.y + half.y, to.z + half.z};
  c[2].Position = {to.x - half.x, to.y - half.y, to.z - half.z};
  const float u[3] = {u_from, u_to, u_to}, v[3] = {0.5f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    c[k].Normal = facing;
    c[k].U = RectU(kAntennaRect, u[k]);
    c[k].V = RectV(kAntennaRect, v[k]);
  }
  b->Triangle(c[0], c[1], c[2], kBodyJoint, facing);
}

Vec3 Negated(Vec3 v) { return {-v.x, -v.y, -v.z}; }

// Antennae: up and forward from the top of the head, widening toward their
// clubs. Each is one wedge tilted half way between lying level and standing
// upright, facing up and out, so it shows from above and from the side.
void BuildAntennae(ModelBuilder* b) {
  for (float side : {1.0f, -1.0f}) {
    const Vec3 base{side * 0.05f, 0.11f, 0.92f}, tip{side * 0.39f, 0.56f, 1.9f};
    const Vec3 along = Normalised(Sub(tip, base));
    Vec3 out = Normalised(Cross(along, {0, 1, 0}));  // level, across the antenna
    if (out.x * side < 0) out = Negated(out);
    Vec3 up = Cross(out, along);  // across the antenna, upward
    if (up.y < 0) up = Negated(up);
    const Vec3 across = Normalised({out.x - up.x, out.y - up.y, out.z - up.z});
    Wedge(b, base, tip, across, 0.065f, Normalised({out.x + up.x, out.y + up.y, out.z + up.z}), 0.0f, 1.0f);
  }
}

// Six legs under the thorax, reaching out and down (their feet touch the plane
// a butterfly settles on): each a sliver facing out and up, pointed at the hip
// inside the thorax, as wide as a leg where it shows.
void BuildLegs(ModelBuilder* b) {
  for (float side : {1.0f, -1.0f}) {
    for (int pair = 0; pair < 3; ++pair) {
      const float z = 0.52f - 0.2f * pair, sweep = 0.28f * (1 - pair);  // fore legs reach forward
      const Vec3 hip{side * 0.08f, -0.1f, z}, foot{side * 0.38f, -0.46f, z + sweep};
      const Vec3 facing = Normalised(Cross({0, 0, side}, Sub(foot, hip)));
      Wedge(b, hip, foot, {0, 0, 1}, 0.035f, facing, 0.0f, 1.0f);
    }
  }
}

void BuildBody(ModelBuilder* b, const BodyStyle& s) {
  b->BeginGroup("body");
  BuildTrunk(b, s);
  BuildAntennae(b);
  if (s.Legs) BuildLegs(b);
}

// How far the painted wing pair reaches from the root along each of many
// rays (plus a pixel and a half, so the painted edge, not the polygon, shapes
// the wing wherever alpha is used).
std::vector<P2> FineRim(const WingFrame& f, P2 root) {
  const float inflate = 1.5f / f.K, step = 0.25f / f.K;
  std::vector<P2> rim;
  for (int i = 0; i <= kFineRays; ++i) {
    const float theta = kPi * i / kFineRays;
    const float ds = std::sin(theta), dc = std::cos(theta);
    float reach = 0.0f;
    for (float t = 0; t < 6.0f; t += step) {
      if (f.Union({root.s + ds * t, root.c + dc * t}) < inflate) reach = t;
    }
    reach = std::fmax(reach, 0.05f);
    rim.push_back({root.s + ds * reach, root.c + dc * reach});
  }
  return rim;
}

// Where the ray from root through p meets the line through a and b, as a
// distance from root; negative when they do not meet ahead.
float RayHit(P2 root, P2 p, P2 a, P2 b) {
  const float dx = p.s - root.s, dy = p.c - root.c, ex = b.s - a.s, ey = b.c - a.c;
  const float den = dx * ey - dy * ex;
  if (std::fabs(den) < 1e-9f) return -1.0f;
  const float t = ((a.s - root.s) * ey - (a.c - root.c) * ex) / den;
  return t * std::hypot(dx, dy);
}

// True when the chord from rim[i] to rim[j] stays within `tolerance` of
// every fine rim point between them, inside or out.
bool ChordFits(const std::vector<P2>& rim, P2 root, size_t i, size_t j, float tolerance) {
  for (size_t k = i + 1; k < j; ++k) {
    const float reach = std::hypot(rim[k].s - root.s, rim[k].c - root.c);
    const float hit = RayHit(root, rim[k], rim[i], rim[j]);
    if (hit < 0.0f || std::fabs(hit - reach) > tolerance) return false;
  }
  return true;
}

std::vector<size_t> KeyRays(const std::vector<P2>& rim, P2 root, float tolerance) {
  std::vector<size_t> keys{0};
  while (keys.back() + 1 < rim.size()) {
    size_t j = keys.back() + 1;
    while (j + 1 < rim.size() && ChordFits(rim, root, keys.back(), j + 1, tolerance)) ++j;
    keys.push_back(j);
  }
  return keys;
}

// How far both ends of the chord from rim[i] to rim[j] must move out along
// their rays for the chord to pass outside every fine rim point between them.
float CoverScale(const std::vector<P2>& rim, P2 root, size_t i, size_t j) {
  float scale = 1.0f;
  for (size_t k = i + 1; k < j; ++k) {
    const float reach = std::hypot(rim[k].s - root.s, rim[k].c - root.c);
    const float hit = RayHit(root, rim[k], rim[i], rim[j]);
    if (hit > 0.0f) scale = std::fmax(scale, reach / hit);
  }
  return scale;
}

// The wing pair of one side as a coarse fan from the root: the rays that
// follow the painted outline most closely within kMaxWingRays triangles, each
// rim point then moved out just enough that the fan covers the painted wing
// (the texture's transparency cuts the outline). Root first, then the rim
// from front to back.
std::vector<P2> WingFan(const WingFrame& f) {
  const P2 root{0.0f, 0.15f};
  const std::vector<P2> rim = FineRim(f, root);
  float lo = 0.0f, hi = 8.0f;
  for (int i = 0; i < 30; ++i) {
    const float mid = 0.5f * (lo + hi);
    (KeyRays(rim, root, mid).size() - 1 <= size_t(kMaxWingRays) ? hi : lo) = mid;
  }
  const std::vector<size_t> keys = KeyRays(rim, root, hi);
  std::vector<float> scale(keys.size(), 1.0f);
  for (size_t k = 0; k + 1 < keys.size(); ++k) {
    const float s = CoverScale(rim, root, keys[k], keys[k + 1]);
    scale[k] = std::fmax(scale[k], s);
    scale[k + 1] = std::fmax(scale[k + 1], s);
  }
  std::vector<P2> fan{root};
  for (size_t k = 0; k < keys.size(); ++k) {
    const P2 p = rim[keys[k]];
    fan.push_back({root.s + (p.s - root.s) * scale[k], root.c + (p.c - root.c) * scale[k]});
  }
  return fan;
}

// Normals bent away from the root in the wing's plane, more toward the rim,
// so a wing seen edge-on still catches some light on its outer parts (as thin
// leaves are shaded); they stay unit length.
Vec3 BentNormal(Vec3 face, P2 p, P2 root, float farthest) {
  const float ds = p.s - root.s, dc = p.c - root.c, d = std::hypot(ds, dc);
  if (d <= 0.0f || farthest <= 0.0f) return face;
  const float angle = kWingBend * d / farthest;
  const float k = std::sin(angle) / d, f = std::cos(angle);
  return Normalised({face.x * f, face.y * f + ds * k, face.z * f + dc * k});
}

void BuildWing(ModelBuilder* b, const WingFrame& f, const std::vector<P2>& fan, bool left) {
  b->BeginGroup(left ? "wingl" : "wingr");
  const int8_t joint = left ? kLeftJoint : kRightJoint;
  const float x = left ? kWingJointX : -kWingJointX;
  float farthest = 0.0f;
  for (const P2& p : fan) farthest = std::fmax(farthest, std::hypot(p.s - fan[0].s, p.c - fan[0].c));
  // Facing the other wing when closed (toward the body's middle) is the upper
  // side once open.
  const Vec3 upper_facing{left ? -1.0f : 1.0f, 0.0f, 0.0f};
  for (bool upper : {true, false}) {
    const Vec3 n = upper ? upper_facing : Vec3{-upper_facing.x, 0.0f, 0.0f};
    auto corner = [&](P2 p) {
      Corner c;
      c.Position = {x, kWingJointY + p.s, kWingJointZ + p.c};
      c.Normal = BentNormal(n, p, fan[0], farthest);
      float px, py;
      f.ToPicture(p, upper, &px, &py);
      c.U = px / kAtlasSize;
      c.V = py / kAtlasSize;
      return c;
    };
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
      b->Triangle(corner(fan[0]), corner(fan[i]), corner(fan[i + 1]), joint, n);
    }
  }
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool ModelIsFinite(const Ms3dWriteModel& m) {
  for (const Ms3dWriteVertex& v : m.Vertices) {
    if (!Finite(v.Position)) return false;
  }
  for (const Ms3dWriteTriangle& t : m.Triangles) {
    for (int i = 0; i < 3; ++i) {
      if (!Finite(t.Normals[i]) || !std::isfinite(t.S[i]) || !std::isfinite(t.T[i])) return false;
    }
  }
  return true;
}

bool WingsStayInTheirRegions(const Ms3dWriteModel& m) {
  const float grow = kRegionGap / 2.0f;
  auto inside = [&](const PixelRect& r, float x, float y) {
    return x >= r.x - grow && x <= r.x + r.w + grow && y >= r.y - grow && y <= r.y + r.h + grow;
  };
  for (size_t g = 1; g < m.Groups.size(); ++g) {  // group 0 is the body
    for (uint16_t t : m.Groups[g].TriangleIndices) {
      for (int i = 0; i < 3; ++i) {
        const float x = m.Triangles[t].S[i] * kAtlasSize, y = m.Triangles[t].T[i] * kAtlasSize;
        if (!inside(kUpperRect, x, y) && !inside(kUnderRect, x, y)) return false;
      }
    }
  }
  return true;
}

Ms3dWriteModel BuildButterflyModel(const SpeciesDef& def, const WingFrame& frame) {
  Ms3dWriteModel m;
  ModelBuilder b(&m);
  BuildBody(&b, def.Body);
  const std::vector<P2> fan = WingFan(frame);
  BuildWing(&b, frame, fan, true);
  BuildWing(&b, frame, fan, false);

  Ms3dWriteMaterial mat;
  mat.Name = "wings";
  mat.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  mat.TextureFile = def.FileName.substr(0, def.FileName.rfind('.')) + ".tga";
  m.Materials.push_back(mat);

  Ms3dWriteJoint body, wingl, wingr;
  body.Name = "body";
  wingl.Name = "wingl";
  wingl.ParentName = "body";
  wingl.Position = {kWingJointX, kWingJointY, kWingJointZ};
  wingr.Name = "wingr";
  wingr.ParentName = "body";
  wingr.Position = {-kWingJointX, kWingJointY, kWingJointZ};
  m.Joints = {body, wingl, wingr};
  return m;
}

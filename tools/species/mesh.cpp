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

// A body of revolution about a line parallel to z: radius(t) for t from 0
// (front, z0) to 1 (back, z1), centre height y(t). Texture: along the part in
// u, around it in v.
template <typename Radius, typename CentreY>
void Lathe(ModelBuilder* b, const PixelRect& rect, float cx, float z0, float z1, int along,
           int around, Radius radius, CentreY centre_y) {
  auto point = [&](int i, int j, Vec3* pos, Vec3* nrm) {
    const float t = float(i) / along, phi = 2 * kPi * j / around;
    const float r = radius(t), z = z0 + (z1 - z0) * t;
    const float dt = 1e-3f;
    const float drdz = (radius(std::fmin(t + dt, 1.0f)) - radius(std::fmax(t - dt, 0.0f))) /
                       ((z1 - z0) * (std::fmin(t + dt, 1.0f) - std::fmax(t - dt, 0.0f)));
    *pos = {cx + r * std::cos(phi), centre_y(t) + r * std::sin(phi), z};
    *nrm = Normalised({std::cos(phi), std::sin(phi), -drdz});
    if (i == 0) *nrm = {0, 0, z0 > z1 ? 1.0f : -1.0f};
    if (i == along) *nrm = {0, 0, z0 > z1 ? -1.0f : 1.0f};
  };
  for (int i = 0; i < along; ++i) {
    for (int j = 0; j < around; ++j) {
      Corner c[4];
      const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k) {
        point(i + di[k], j + dj[k], &c[k].Position, &c[k].Normal);
        c[k].U = RectU(rect, float(i + di[k]) / along);
        c[k].V = RectV(rect, float(j + dj[k]) / around);
      }
      // A convex body of revolution: every face looks away from the axis.
      const Vec3 mid = {(c[0].Position.x + c[2].Position.x) * 0.5f,
                        (c[0].Position.y + c[2].Position.y) * 0.5f,
                        (c[0].Position.z + c[2].Position.z) * 0.5f};
      const float t = (float(i) + 0.5f) / along;
      const Vec3 out = Normalised({mid.x - cx, mid.y - centre_y(t), 0.0f});
      b->Triangle(c[0], c[1], c[2], kBodyJoint, out);
      b->Triangle(c[0], c[2], c[3], kBodyJoint, out);
    }
  }
}

// A thin tube along a polyline, three-sided (it is a few pixels wide on
// screen), with a pointed end when asked.
void Tube(ModelBuilder* b, const std::vector<Vec3>& path, const std::vector<float>& radii,
          bool closeTip) {
  const int around = 3;
  const Vec3 up{0, 1, 0};
  std::vector<std::vector<Corner>> rings;
  for (size_t i = 0; i < path.size(); ++i) {
    const Vec3 dir = Normalised(Sub(path[std::min(i + 1, path.size() - 1)], path[i > 0 ? i - 1 : 0]));
    const Vec3 side = Normalised(Cross(dir, up));
    const Vec3 up2 = Cross(side, dir);
    std::vector<Corner> ring;
    for (int j = 0; j <= around; ++j) {
      const float phi = 2 * kPi * j / around;
      const Vec3 n = {side.x * std::cos(phi) + up2.x * std::sin(phi),
                      side.y * std::cos(phi) + up2.y * std::sin(phi),
                      side.z * std::cos(phi) + up2.z * std::sin(phi)};
      Corner c;
      c.Position = {path[i].x + n.x * radii[i], path[i].y + n.y * radii[i], path[i].z + n.z * radii[i]};
      c.Normal = n;
      c.U = RectU(kAntennaRect, float(i) / (path.size() - 1));
      c.V = RectV(kAntennaRect, float(j) / around);
      ring.push_back(c);
    }
    rings.push_back(ring);
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int j = 0; j < around; ++j) {
      const Corner& a = rings[i][j];
      const Corner& c = rings[i + 1][j + 1];
      const Vec3 facing = Normalised({a.Normal.x + c.Normal.x, a.Normal.y + c.Normal.y, a.Normal.z + c.Normal.z});
      b->Triangle(rings[i][j], rings[i + 1][j], rings[i + 1][j + 1], kBodyJoint, facing);
      b->Triangle(rings[i][j], rings[i + 1][j + 1], rings[i][j + 1], kBodyJoint, facing);
    }
  }
  if (!closeTip) return;
  // Close the tip with a fan.
  const Vec3 tip_dir = Normalised(Sub(path.back(), path[path.size() - 2]));
  Corner tip;
  tip.Position = {path.back().x + tip_dir.x * radii.back(), path.back().y + tip_dir.y * radii.back(),
                  path.back().z + tip_dir.z * radii.back()};
  tip.Normal = tip_dir;
  tip.U = RectU(kAntennaRect, 1.0f);
  tip.V = RectV(kAntennaRect, 0.5f);
  for (int j = 0; j < around; ++j) b->Triangle(rings.back()[j], rings.back()[j + 1], tip, kBodyJoint, tip_dir);
}

void BuildBody(ModelBuilder* b, const BodyStyle& s) {
  b->BeginGroup("body");
  const float tr = s.ThoraxRadius;
  // Thorax: an ellipsoid around the wing roots.
  Lathe(b, kThoraxRect, 0.0f, 0.74f, -0.12f, 4, 6,
        [&](float t) { return tr * std::sqrt(std::fmax(0.0f, std::sin(kPi * t))); },
        [](float) { return 0.0f; });
  // Abdomen: long, tapering, drooping a little toward its tip.
  const float ar = s.AbdomenRadius, al = s.AbdomenLength;
  Lathe(b, kAbdomenRect, 0.0f, 0.02f, -al, 6, 6,
        [&](float t) {
          return ar * std::pow(std::fmax(0.0f, std::sin(kPi * (0.08f + 0.92f * t))), 0.55f) * (1.0f - 0.25f * t);
        },
        [](float t) { return -0.04f - 0.08f * t * t; });
  // Head with two large eyes.
  Lathe(b, kHeadRect, 0.0f, 1.0f, 0.68f, 3, 6,
        [](float t) { return 0.15f * std::sqrt(std::fmax(0.0f, std::sin(kPi * t))); },
        [](float) { return 0.0f; });
  for (float side : {1.0f, -1.0f}) {
    Lathe(b, kEyeRect, side * 0.1f, 0.95f, 0.75f, 2, 4,
          [](float t) { return 0.09f * std::sqrt(std::fmax(0.0f, std::sin(kPi * t))); },
          [](float) { return 0.03f; });
  }
  // Antennae: up and forward from the top of the head, ending in clubs.
  for (float side : {1.0f, -1.0f}) {
    std::vector<Vec3> path;
    std::vector<float> radii;
    // A thin shaft, then the club near the tip.
    for (float u : {0.0f, 0.5f, 0.84f, 0.93f, 1.0f}) {
      path.push_back({side * (0.05f + 0.32f * u), 0.11f + 0.55f * u - 0.12f * u * u, 0.92f + 0.95f * u});
      radii.push_back(u > 0.82f ? 0.018f + 0.03f * std::sin(kPi * (u - 0.82f) / 0.2f) : 0.016f);
    }
    Tube(b, path, radii, true);
  }
  // Six legs under the thorax, reaching out and down (they touch the plane a
  // butterfly settles on).
  if (!s.Legs) return;
  for (float side : {1.0f, -1.0f}) {
    for (int pair = 0; pair < 3; ++pair) {
      const float z = 0.52f - 0.2f * pair, sweep = 0.28f * (1 - pair);  // fore legs reach forward
      std::vector<Vec3> path;
      std::vector<float> radii;
      // Femur and tibia: the knee is the bend.
      for (float u : {0.0f, 0.5f, 1.0f}) {
        // Up-and-out femur, then the tibia bending down to the ground.
        const float out = 0.08f + 0.3f * u, down = -0.1f - (u < 0.5f ? 0.12f * u : 0.06f + 0.6f * (u - 0.5f));
        path.push_back({side * out, down, z + sweep * u});
        radii.push_back(0.014f);
      }
      Tube(b, path, radii, false);
    }
  }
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

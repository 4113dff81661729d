/*
 * Sets up the fixed view and its light through the GL matrix stacks, then turns those matrices
 * into six planes for visibility tests. In a frame the order is SetProjection, PlaceCamera,
 * PlaceLight, ExtractFrustum: each step builds on the modelview or projection the earlier ones
 * left in GL. The two tests at the end read the shared FrustumPlanes, so their answers hold for
 * the view last extracted.
 */
#include "module/camera.h"

#include <cmath>

#include "module/engine_info.h"
#include "platform/gl.h"

const Vec3 CameraEye{0.0f, 0.0f, 60.0f};
const Vec3 CameraTarget{0.0f, 0.0f, 0.0f};
const Vec3 LightPosition{0.0f, 0.0f, 100.0f};

// All zero until the first ExtractFrustum; every distance is then 0, so no point passes and every
// sphere of positive radius does.
FrustumPlanesRecord FrustumPlanes;

namespace {
constexpr double FieldOfView = 45.0;
constexpr double NearClip = 0.5;
constexpr double FarClip = 150.0;
}  // namespace

void ConfigureLight() {
  const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  const GLfloat position[4] = {LightPosition.x, LightPosition.y, LightPosition.z, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

void SetProjection(float factor) {
  glViewport(0, 0, EngineInfo.Width, EngineInfo.Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double aspect = static_cast<double>(static_cast<float>(EngineInfo.Width) /
                                            static_cast<float>(EngineInfo.Height));
  gluPerspective(FieldOfView * factor, aspect, NearClip, FarClip);
  glMatrixMode(GL_MODELVIEW);
  // gluLookAt multiplies the current matrix, so without this reset the camera transform would pile
  // up from frame to frame.
  glLoadIdentity();
}

void PlaceCamera() {
  gluLookAt(CameraEye.x, CameraEye.y, CameraEye.z, CameraTarget.x, CameraTarget.y,
            CameraTarget.z, 0.0, 1.0, 0.0);
}

// GL transforms a light position by the modelview at the time of the call, so this must follow
// PlaceCamera: z = 100 in the scene becomes 40 in eye space, with the eye at 60.
void PlaceLight() {
  const GLfloat position[4] = {LightPosition.x, LightPosition.y, LightPosition.z, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void ExtractFrustumFrom(const float projection[16], const float modelview[16],
                        FrustumPlanesRecord* planes) {
  // Clip = P × M, column-major: element (row r, column c) at 4c + r.
  double clip[4][4];  // [row][column]
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += double(projection[4 * k + r]) * modelview[4 * c + k];
      clip[r][c] = sum;
    }
  }
  // right, left, bottom, top, far, near: row 3 minus/plus rows 0, 1, 2.
  static const int Row[6] = {0, 0, 1, 1, 2, 2};
  static const double Sign[6] = {-1.0, 1.0, 1.0, -1.0, -1.0, 1.0};
  for (int p = 0; p < 6; ++p) {
    double plane[4];
    for (int c = 0; c < 4; ++c) plane[c] = clip[3][c] + Sign[p] * clip[Row[p]][c];
    // Only the normal's length counts, but d is divided by it too, which makes the results true
    // distances: under this camera the origin lies 59.5 inside the near plane and 90 inside the
    // far one.
    const double t = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    for (int c = 0; c < 4; ++c) planes->Plane[p][c] = static_cast<float>(plane[c] / t);
  }
}

void ExtractFrustum() {
  GLfloat projection[16];
  GLfloat modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  ExtractFrustumFrom(projection, modelview, &FrustumPlanes);
}

namespace {
inline float PlaneDistance(const float* p, float x, float y, float z) {
  return p[0] * x + p[1] * y + p[2] * z + p[3];
}
}  // namespace

bool PointInFrustum(float x, float y, float z) {
  for (const auto& p : FrustumPlanes.Plane) {
    // A point exactly on a plane is outside, and the negated comparison rejects NaN as well.
    if (!(PlaneDistance(p, x, y, z) > 0.0f)) return false;
  }
  return true;
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 2, a centre 1.5 outside
// passes and one 2 outside fails. Near an edge or corner, a sphere outside the frustum can still
// pass.
bool SphereInFrustum(float x, float y, float z, float radius) {
  for (const auto& p : FrustumPlanes.Plane) {
    if (!(PlaneDistance(p, x, y, z) > -radius)) return false;
  }
  return true;
}

/*
 * Sets up the fixed view and its light through OpenGL and reads the resulting frustum back.
 * SetProjection resets the modelview, so PlaceCamera comes after it; PlaceLight and ExtractFrustum
 * then work with whatever matrices are in force when they are called.
 */
#include "draw/camera.h"

#include "base/engine_info.h"
#include "platform/gl.h"

const Vec3 CameraEye{0.0f, 0.0f, 60.0f};
const Vec3 CameraTarget{0.0f, 0.0f, 0.0f};
const Vec3 LightPosition{0.0f, 0.0f, 100.0f};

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
  // Divided as floats, since integers would cut 1920 / 1080 to 1.
  const double aspect = static_cast<double>(static_cast<float>(EngineInfo.Width) /
                                            static_cast<float>(EngineInfo.Height));
  // The angle is the vertical one in degrees: a factor of 0.5 narrows it to 22.5.
  gluPerspective(FieldOfView * factor, aspect, NearClip, FarClip);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void PlaceCamera() {
  gluLookAt(CameraEye.x, CameraEye.y, CameraEye.z, CameraTarget.x, CameraTarget.y,
            CameraTarget.z, 0.0, 1.0, 0.0);
}

void PlaceLight() {
  const GLfloat position[4] = {LightPosition.x, LightPosition.y, LightPosition.z, 1.0f};
  // GL transforms the position by the modelview current at this call, so with the camera already
  // placed the light stands at a fixed point of the world.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void ExtractFrustum() {
  GLfloat projection[16];
  GLfloat modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  ExtractFrustumFrom(projection, modelview, &FrustumPlanes);
}

/*
 * Defines GL and GLU entry points under their real names, so that a call landing here is added to
 * one shared list as text and then passed on. Each wrapper formats its arguments and calls Record,
 * then uses FORWARD, which finds the real function once and keeps the pointer. The GlTrace
 * functions read, search or empty the list, which otherwise grows for the life of the process. A
 * nesting counter keeps GL calls made inside a traced GLU function out of it. The list and the
 * counter have no lock, so GL calls and trace queries must not overlap between threads.
 */
#include "tests/support/gl_trace.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Built on first use, so a GL call made while another source file's globals are being initialised
// still finds a constructed list.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Null means the value is not in the table. Two constants with equal values cannot both be listed,
// as duplicate case labels do not compile: GL_ONE and GL_LINES are both 1, for instance.
const char* EnumName(GLenum e) {
  switch (e) {
// The operand of # is taken as written, before macro expansion, so the case label gets the number
// and the return gets the spelling.
#define NAME(x) \
  case x:       \
    return #x;
    NAME(GL_FLOAT) NAME(GL_UNSIGNED_SHORT) NAME(GL_GREATER)  // butterfly meshes
    NAME(GL_TEXTURE_2D) NAME(GL_LIGHTING) NAME(GL_LIGHT0) NAME(GL_CULL_FACE)
    NAME(GL_BLEND) NAME(GL_DEPTH_TEST) NAME(GL_NORMALIZE) NAME(GL_BACK) NAME(GL_FRONT)
    NAME(GL_PROJECTION) NAME(GL_MODELVIEW) NAME(GL_AMBIENT) NAME(GL_DIFFUSE)
    NAME(GL_SPECULAR) NAME(GL_POSITION) NAME(GL_SRC_ALPHA) NAME(GL_ONE_MINUS_SRC_ALPHA)
    NAME(GL_PROJECTION_MATRIX) NAME(GL_MODELVIEW_MATRIX) NAME(GL_TEXTURE_GEN_S)
    NAME(GL_TEXTURE_GEN_T) NAME(GL_COLOR_MATERIAL) NAME(GL_ALPHA_TEST)
    NAME(GL_ALPHA_TEST_REF) NAME(GL_ALWAYS) NAME(GL_LESS)
    NAME(GL_STENCIL_TEST) NAME(GL_QUADS) NAME(GL_TRIANGLES) NAME(GL_FLAT) NAME(GL_SMOOTH)
    NAME(GL_VERTEX_ARRAY) NAME(GL_NORMAL_ARRAY) NAME(GL_TEXTURE_COORD_ARRAY)
    // Backdrop textures and the backdrop quad.
    NAME(GL_POLYGON) NAME(GL_TEXTURE_WRAP_S) NAME(GL_TEXTURE_WRAP_T)
    NAME(GL_TEXTURE_MIN_FILTER) NAME(GL_TEXTURE_MAG_FILTER) NAME(GL_LINEAR) NAME(GL_REPEAT)
    NAME(GL_RGBA) NAME(GL_UNSIGNED_BYTE)
#undef NAME
    default:
      return nullptr;
  }
}

// A value missing from the table is still recorded, as at least four hex digits: GL_ONE, which is
// 1, comes out as "0x0001". Adding a name to the table therefore changes the text that tests
// compare against.
std::string Enum(GLenum e) {
  const char* name = EnumName(e);
  if (name) return name;
  char hex[16];
  snprintf(hex, sizeof hex, "0x%04x", e);
  return hex;
}

// Addresses can differ from run to run, so an expected prefix has to stop before this part unless
// the test formats the same pointer itself.
std::string Pointer(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// Calls made from inside a traced GLU function are GLU's business, not the module's.
int Depth = 0;
// Held across the forwarded GLU call. A count rather than a flag, so that leaving an inner traced
// GLU call does not switch recording back on while an outer one is still running.
struct Nested {
  Nested() { ++Depth; }
  ~Nested() { --Depth; }
};

// Only the listing depends on Depth; the wrappers forward the call either way.
void Record(std::string text) {
  if (Depth == 0) Calls().push_back(std::move(text));
}

// Finds the real function behind a wrapper, or ends the test run, since a wrapper has nothing to
// forward to without it. The cast to F is unchecked.
template <typename F>
F Real(const char* name) {
  // RTLD_NEXT starts the search after the object that holds this code. A plain lookup could find
  // the wrapper itself, which would then call itself without end.
  void* f = dlsym(RTLD_NEXT, name);
  // The linker may have dropped a library whose every call we define here.
  for (const char* library : {"libGL.so.1", "libGLU.so.1"}) {
    // Tested before each library is opened, so GLU is loaded only for names that libGL did not
    // supply either.
    if (f) break;
    // The handle is never closed, because the pointers kept by FORWARD must stay valid until the
    // process ends.
    if (void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL)) f = dlsym(handle, name);
  }
  if (!f) {
    fprintf(stderr, "gl_trace: %s not found in the real GL\n", name);
    abort();
  }
  return reinterpret_cast<F>(f);
}

}  // namespace

void GlTraceClear() { Calls().clear(); }
// This is the live list, not a copy: later GL calls add to it and GlTraceClear empties it. Copy it
// to compare two moments.
const std::vector<std::string>& GlTraceCalls() { return Calls(); }

// An empty prefix matches every call, while an empty list of prefixes matches none. Include the
// bracket to pick out one function: "glEnable" also matches
// "glEnableClientState(GL_VERTEX_ARRAY)", but "glEnable(" does not.
std::vector<std::string> GlTraceFiltered(const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& call : Calls()) {
    for (const std::string& p : prefixes) {
      if (call.compare(0, p.size(), p) == 0) {
        out.push_back(call);
        // Without this, a call matching two of the prefixes would be listed twice.
        break;
      }
    }
  }
  return out;
}

bool GlTraceContains(const std::string& prefix) {
  for (const std::string& call : Calls())
    if (call.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

// C linkage gives the unmangled name the linker looks for, and default visibility keeps it
// exported even in a build that hides symbols.
#define TRACED extern "C" __attribute__((visibility("default")))
// Expands to two statements, so it needs a braced body around it. The static is one per wrapper
// and is filled on that wrapper's first call. The type must repeat the real signature exactly; its
// commas are inside brackets, so it still counts as one macro argument.
#define FORWARD(name, type, ...)                   \
  static auto real = Real<type>(#name);            \
  real(__VA_ARGS__)

TRACED void glEnable(GLenum cap) {
  Record("glEnable(" + Enum(cap) + ")");
  FORWARD(glEnable, void (*)(GLenum), cap);
}
TRACED void glDisable(GLenum cap) {
  Record("glDisable(" + Enum(cap) + ")");
  FORWARD(glDisable, void (*)(GLenum), cap);
}
TRACED void glBlendFunc(GLenum s, GLenum d) {
  Record("glBlendFunc(" + Enum(s) + ", " + Enum(d) + ")");
  FORWARD(glBlendFunc, void (*)(GLenum, GLenum), s, d);
}
TRACED void glCullFace(GLenum mode) {
  Record("glCullFace(" + Enum(mode) + ")");
  FORWARD(glCullFace, void (*)(GLenum), mode);
}
TRACED void glMatrixMode(GLenum mode) {
  Record("glMatrixMode(" + Enum(mode) + ")");
  FORWARD(glMatrixMode, void (*)(GLenum), mode);
}
TRACED void glLoadIdentity() {
  Record("glLoadIdentity()");
  FORWARD(glLoadIdentity, void (*)());
}
TRACED void glPushMatrix() {
  Record("glPushMatrix()");
  FORWARD(glPushMatrix, void (*)());
}
TRACED void glPopMatrix() {
  Record("glPopMatrix()");
  FORWARD(glPopMatrix, void (*)());
}
TRACED void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  Record("glViewport(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
         std::to_string(w) + ", " + std::to_string(h) + ")");
  FORWARD(glViewport, void (*)(GLint, GLint, GLsizei, GLsizei), x, y, w, h);
}
// %g drops trailing zeros and keeps six significant digits, so the arguments 1, 0.5, 0.25, 1 are
// recorded as "glColor4f(1, 0.5, 0.25, 1)".
TRACED void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  char text[96];
  snprintf(text, sizeof text, "glColor4f(%g, %g, %g, %g)", r, g, b, a);
  Record(text);
  FORWARD(glColor4f, void (*)(GLfloat, GLfloat, GLfloat, GLfloat), r, g, b, a);
}
// Reads four floats whatever pname is, so v must hold four, as it does for the ambient, diffuse,
// specular and position parameters.
TRACED void glLightfv(GLenum light, GLenum pname, const GLfloat* v) {
  char text[128];
  snprintf(text, sizeof text, "glLightfv(%s, %s, %g, %g, %g, %g)", Enum(light).c_str(),
           Enum(pname).c_str(), v[0], v[1], v[2], v[3]);
  Record(text);
  FORWARD(glLightfv, void (*)(GLenum, GLenum, const GLfloat*), light, pname, v);
}
// The values are not in the text: v is filled in by the real call, after the recording.
TRACED void glGetFloatv(GLenum pname, GLfloat* v) {
  Record("glGetFloatv(" + Enum(pname) + ")");
  FORWARD(glGetFloatv, void (*)(GLenum, GLfloat*), pname, v);
}
TRACED void glBindTexture(GLenum target, GLuint name) {
  Record("glBindTexture(" + Enum(target) + ", " + std::to_string(name) + ")");
  FORWARD(glBindTexture, void (*)(GLenum, GLuint), target, name);
}
TRACED void glDeleteTextures(GLsizei n, const GLuint* names) {
  Record("glDeleteTextures(" + std::to_string(n) + ")");
  FORWARD(glDeleteTextures, void (*)(GLsizei, const GLuint*), n, names);
}
TRACED void glBegin(GLenum mode) {
  Record("glBegin(" + Enum(mode) + ")");
  FORWARD(glBegin, void (*)(GLenum), mode);
}
TRACED void glEnd() {
  Record("glEnd()");
  FORWARD(glEnd, void (*)());
}
TRACED void glDepthMask(GLboolean flag) {
  // Starting from a std::string makes each + a string append. The brackets around the choice are
  // needed because + binds tighter than ?:.
  Record(std::string("glDepthMask(") + (flag ? "GL_TRUE" : "GL_FALSE") + ")");
  FORWARD(glDepthMask, void (*)(GLboolean), flag);
}
// Lists the sixteen numbers in memory order, which OpenGL reads column by column, so a translation
// shows up as the 13th to 15th. The first number has no comma before it: an identity matrix starts
// "glMultMatrixd(1, 0, 0, 0, 0, 1".
TRACED void glMultMatrixd(const GLdouble* m) {
  std::string text = "glMultMatrixd(";
  for (int i = 0; i < 16; ++i) {
    char number[32];
    snprintf(number, sizeof number, i ? ", %g" : "%g", m[i]);
    text += number;
  }
  Record(text + ")");
  FORWARD(glMultMatrixd, void (*)(const GLdouble*), m);
}
// The count is of indices, not of primitives: two separate triangles are recorded with 6.
TRACED void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  Record("glDrawElements(" + Enum(mode) + ", " + std::to_string(count) + ", " + Enum(type) +
         ", " + Pointer(indices) + ")");
  FORWARD(glDrawElements, void (*)(GLenum, GLsizei, GLenum, const void*), mode, count, type,
          indices);
}
// ---- Butterfly meshes: client arrays, placement, shading ------------------
TRACED void glEnableClientState(GLenum array) {
  Record("glEnableClientState(" + Enum(array) + ")");
  FORWARD(glEnableClientState, void (*)(GLenum), array);
}
TRACED void glDisableClientState(GLenum array) {
  Record("glDisableClientState(" + Enum(array) + ")");
  FORWARD(glDisableClientState, void (*)(GLenum), array);
}
TRACED void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  Record("glVertexPointer(" + std::to_string(size) + ", " + Enum(type) + ", " +
         std::to_string(stride) + ", " + Pointer(p) + ")");
  FORWARD(glVertexPointer, void (*)(GLint, GLenum, GLsizei, const void*), size, type, stride, p);
}
TRACED void glNormalPointer(GLenum type, GLsizei stride, const void* p) {
  Record("glNormalPointer(" + Enum(type) + ", " + std::to_string(stride) + ", " + Pointer(p) +
         ")");
  FORWARD(glNormalPointer, void (*)(GLenum, GLsizei, const void*), type, stride, p);
}
TRACED void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  Record("glTexCoordPointer(" + std::to_string(size) + ", " + Enum(type) + ", " +
         std::to_string(stride) + ", " + Pointer(p) + ")");
  FORWARD(glTexCoordPointer, void (*)(GLint, GLenum, GLsizei, const void*), size, type, stride,
          p);
}
TRACED void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  char text[96];
  snprintf(text, sizeof text, "glTranslatef(%g, %g, %g)", x, y, z);
  Record(text);
  FORWARD(glTranslatef, void (*)(GLfloat, GLfloat, GLfloat), x, y, z);
}
TRACED void glShadeModel(GLenum mode) {
  Record("glShadeModel(" + Enum(mode) + ")");
  FORWARD(glShadeModel, void (*)(GLenum), mode);
}
TRACED void glAlphaFunc(GLenum func, GLclampf ref) {
  char text[64];
  snprintf(text, sizeof text, "glAlphaFunc(%s, %g)", Enum(func).c_str(), ref);
  Record(text);
  FORWARD(glAlphaFunc, void (*)(GLenum, GLclampf), func, ref);
}

TRACED void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  char text[128];
  // The aspect is rounded to six significant digits, so 16/9 is recorded as 1.77778.
  snprintf(text, sizeof text, "gluPerspective(%g, %.6g, %g, %g)", fovy, aspect, zNear, zFar);
  Record(text);
  // Has to come after Record, which would otherwise see a raised Depth and drop this call too. It
  // lasts to the end of the function, so it covers the forwarded call.
  Nested nested;
  FORWARD(gluPerspective, void (*)(GLdouble, GLdouble, GLdouble, GLdouble), fovy, aspect, zNear,
          zFar);
}
TRACED void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy,
                      GLdouble cz, GLdouble ux, GLdouble uy, GLdouble uz) {
  char text[160];
  snprintf(text, sizeof text, "gluLookAt(%g, %g, %g, %g, %g, %g, %g, %g, %g)", ex, ey, ez, cx,
           cy, cz, ux, uy, uz);
  Record(text);
  Nested nested;
  FORWARD(gluLookAt,
          void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                   GLdouble, GLdouble),
          ex, ey, ez, cx, cy, cz, ux, uy, uz);
}

// ---- Backdrop textures and the backdrop quad ------------------------------
TRACED void glGenTextures(GLsizei n, GLuint* names) {
  // Only the count is recorded; the names do not exist until the real call returns.
  Record("glGenTextures(" + std::to_string(n) + ")");
  FORWARD(glGenTextures, void (*)(GLsizei, GLuint*), n, names);
}
// The parameter is always written as an enum, so GL_LINEAR appears by name but a plain number such
// as 4 appears as "0x0004".
TRACED void glTexParameteri(GLenum target, GLenum pname, GLint param) {
  Record("glTexParameteri(" + Enum(target) + ", " + Enum(pname) + ", " +
         Enum(static_cast<GLenum>(param)) + ")");
  FORWARD(glTexParameteri, void (*)(GLenum, GLenum, GLint), target, pname, param);
}
TRACED void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint border, GLenum format, GLenum type,
                         const void* pixels) {
  // The pixel pointer is forwarded but left out of the text. The internal format goes through
  // Enum, so an old-style component count of 4 would read "0x0004".
  Record("glTexImage2D(" + Enum(target) + ", " + std::to_string(level) + ", " +
         Enum(static_cast<GLenum>(internalFormat)) + ", " + std::to_string(width) + ", " +
         std::to_string(height) + ", " + std::to_string(border) + ", " + Enum(format) + ", " +
         Enum(type) + ")");
  FORWARD(glTexImage2D,
          void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*),
          target, level, internalFormat, width, height, border, format, type, pixels);
}
TRACED void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top,
                    GLdouble zNear, GLdouble zFar) {
  char text[128];
  snprintf(text, sizeof text, "glOrtho(%g, %g, %g, %g, %g, %g)", left, right, bottom, top,
           zNear, zFar);
  Record(text);
  FORWARD(glOrtho, void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble), left,
          right, bottom, top, zNear, zFar);
}
TRACED void glTexCoord2f(GLfloat s, GLfloat t) {
  char text[64];
  snprintf(text, sizeof text, "glTexCoord2f(%g, %g)", s, t);
  Record(text);
  FORWARD(glTexCoord2f, void (*)(GLfloat, GLfloat), s, t);
}
// In immediate mode each vertex is an entry of its own: a quad with a texture coordinate per
// corner makes ten, counting glBegin and glEnd.
TRACED void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  char text[96];
  snprintf(text, sizeof text, "glVertex3f(%g, %g, %g)", x, y, z);
  Record(text);
  FORWARD(glVertex3f, void (*)(GLfloat, GLfloat, GLfloat), x, y, z);
}

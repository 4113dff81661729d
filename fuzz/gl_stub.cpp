// The fuzz build links no GL. The readers never make a texture, so the only
// GL entry they reach, the release of a TextureImage, always sees name 0 and
// never calls it; reaching it anyway is a fault of the harness.
#include <cstdlib>

#include "platform/gl.h"

extern "C" void glDeleteTextures(GLsizei, const GLuint*) { std::abort(); }

// OpenGL 1.1 and GLU, the module's only drawing interface.
#ifndef GOSSAMIRE_PLATFORM_GL_H
#define GOSSAMIRE_PLATFORM_GL_H

#include <GL/gl.h>
#include <GL/glu.h>

#endif

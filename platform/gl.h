// OpenGL 1.1 and GLU, the module's only drawing interface.
#ifndef GOSSAMIRE_PLATFORM_GL_H
#define GOSSAMIRE_PLATFORM_GL_H

#if defined(_WIN32) && !(defined(WINGDIAPI) && defined(APIENTRY) && defined(CALLBACK))
// The Windows GL headers only need these three calling-convention macros;
// giving them here keeps <windows.h> and its macros (min, max, near, far...)
// out of portable code. They are dropped again below so that a later
// <windows.h> in a platform source defines them its own way.
#define GOSSAMIRE_GL_MACROS 1
#define WINGDIAPI __declspec(dllimport)
#define APIENTRY __stdcall
#define CALLBACK __stdcall
#endif

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef GOSSAMIRE_GL_MACROS
#undef GOSSAMIRE_GL_MACROS
#undef WINGDIAPI
#undef APIENTRY
#undef CALLBACK
#endif

#endif

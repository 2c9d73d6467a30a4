// The process-wide table of OpenGL, GLU, GLX and EGL entry points.
//
// Nothing in the program links libGL, libGLU or libEGL: every call goes through the object `GL`,
// whose members carry the names of the functions they stand for (`GL.glBegin(GL_QUADS)`,
// `GL.gluNewTess()`, `GL.glXMakeCurrent(...)`). The loader (opengl_library.h) fills it with dlsym and
// glXGetProcAddressARB; a name the libraries do not export stays null. Tests swap the whole table
// for recording functions and put it back afterwards, so it is a plain copyable struct.
//
// The GL headers are included for their types and constants only. X, GLX and EGL types appear
// as opaque forward declarations, so that no window-system header leaks out of platform/.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdint>

// The type a symbol look-up returns before it is cast to its real signature.
using TGLGenericProc = void (*)(void);

#include "opengl/entry_point_list.h"

// Where each entry point comes from; the loader fills one source at a time.
enum class TGLEntrySource : std::uint8_t { GL11, GLX, GL12, GLU, EGL, EXT };

struct TGLEntryPoints {
#define TF_GL_MEMBER(source, name, type, kinds) type name;
  TF_GL_ENTRY_POINTS(TF_GL_MEMBER)
#undef TF_GL_MEMBER
};

// One index per entry point, in list order (the call recorder of the tests names calls by it).
enum class TGLEntryIndex : int {
#define TF_GL_INDEX(source, name, type, kinds) name,
  TF_GL_ENTRY_POINTS(TF_GL_INDEX)
#undef TF_GL_INDEX
      Count
};

// A header-only object: the window-system code under platform/ calls through it as well, and the
// table depends on nothing but the GL headers, so no library has to link another for it.
inline TGLEntryPoints GL{};

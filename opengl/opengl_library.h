// Run-time loading of the OpenGL, GLU and EGL libraries into the entry-point table `GL`.
//
// The libraries are opened by name with dlopen; the core, GLX, GLU and EGL parts of the table are
// filled with dlsym, the extension part with glXGetProcAddressARB while a context is current.
// A name a library does not export stays null; callers of optional entry points test the
// matching implementation flag (implementation_flags.h), never the pointer.
//
// Libraries stay mapped once opened (RTLD_NODELETE): unloading forgets the handles but leaves the
// table as it is, so a pointer still held in the table never points into unmapped memory.
#pragma once

#include <string>

// Masks every floating-point exception and rounds to nearest, so that driver code and the
// vector arithmetic never trap. Runs at static initialisation of the binding; calling it again
// is harmless.
void MaskFloatingPointExceptions();

// Unloads, then opens the GL library and the GLU library by these names (and libEGL.so.1 when
// present, for off-screen contexts). True when both opened, with the core table filled; else
// both handles are 0 again.
bool LoadOpenGLLibraries(const std::string &glLibraryName, const std::string &gluLibraryName);
// True at once when both libraries are loaded; else loads "libGL.so.1" and "libGLU.so.1".
bool EnsureOpenGLLoaded();
// Why the last LoadOpenGLLibraries failed, in the dynamic loader's words; empty after success.
const std::string &OpenGLLoadError();
// Forgets the library handles. The entry-point table keeps its pointers.
void UnloadOpenGLLibraries();
// The GL library handle is set.
bool OpenGLLibraryLoaded();
// The module handles; nullptr when not loaded.
void *GLLibraryHandle();
void *GLULibraryHandle();

// Fills the GL 1.1, GLX and GL 1.2 entries from the GL library, the GLU 1.2 entries from the GLU
// library and the EGL entries from the EGL library, each only when its library is loaded.
void ResolveCoreEntryPoints();
// Fills the extension entries through GL.glXGetProcAddressARB and sets this thread's
// FlagsPixelFormat to 0; the caller stores the real format afterwards.
void ResolveExtensionEntryPoints();

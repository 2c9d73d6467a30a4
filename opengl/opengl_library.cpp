/*
 * Loads libGL and libGLU, and libEGL when present, with dlopen, fills the GL entry-point table
 * from them and unloads them again. ResolveCoreEntryPoints needs the opened handles;
 * ResolveExtensionEntryPoints needs glXGetProcAddressARB from that core pass. Failures leave their
 * message for OpenGLLoadError.
 */
#include "opengl/opengl_library.h"

#include "opengl/implementation_flags.h"
#include "platform/gl_context.h"

#include <cerrno>
#include <cfenv>

#include <dlfcn.h>

namespace {

void *s_GLLibrary = nullptr;
void *s_GLULibrary = nullptr;
// Off-screen contexts need libEGL; the windowed program runs without it.
void *s_EGLLibrary = nullptr;

constexpr const char *EGLLibraryName = "libEGL.so.1";

std::string s_LoadError;

void *OpenLibrary(const std::string &name) {
  // RTLD_NODELETE keeps the code mapped after dlclose: the table is not cleared on unload.
  void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char *error = dlerror();
    // Prefers the loader's own message; the fixed text covers a null dlerror.
    s_LoadError = error ? error : "cannot open " + name;
    SetLastGLPlatformError(ELIBACC, s_LoadError);
  }
  return handle;
}

void CloseLibrary(void *&handle) {
  if (handle) {
    dlclose(handle);
    handle = nullptr;
  }
}

template <class T> void Resolve(T &slot, void *library, const char *name) {
  // A symbol the library lacks leaves the slot null.
  slot = reinterpret_cast<T>(dlsym(library, name));
}

// Masks the floating-point exceptions before any engine object exists.
[[maybe_unused]] const bool s_FloatingPointMasked = (MaskFloatingPointExceptions(), true);

// Unloads the libraries when the program ends, after every static user of them.
struct TLibraryUnloader {
  ~TLibraryUnloader() { UnloadOpenGLLibraries(); }
} s_Unloader;

} // namespace

void MaskFloatingPointExceptions() {
  // Turns off trapping for every floating-point exception and restores round-to-nearest.
  fedisableexcept(FE_ALL_EXCEPT);
  fesetround(FE_TONEAREST);
}

bool LoadOpenGLLibraries(const std::string &glLibraryName, const std::string &gluLibraryName) {
  // A second load closes the old handles first, so each library is held once.
  UnloadOpenGLLibraries();
  s_LoadError.clear();
  s_GLLibrary = OpenLibrary(glLibraryName);
  // GLU is only tried when libGL opened; on any failure both handles are closed and false
  // returned.
  s_GLULibrary = s_GLLibrary ? OpenLibrary(gluLibraryName) : nullptr;
  if (!s_GLLibrary || !s_GLULibrary) {
    CloseLibrary(s_GLLibrary);
    CloseLibrary(s_GLULibrary);
    return false;
  }
  // Optional: its absence is no reason to report.
  s_EGLLibrary = dlopen(EGLLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ResolveCoreEntryPoints();
  return true;
}

const std::string &OpenGLLoadError() { return s_LoadError; }

bool EnsureOpenGLLoaded() {
  // Loaded means both handles are open; otherwise the default sonames are tried.
  if (s_GLLibrary && s_GLULibrary)
    return true;
  return LoadOpenGLLibraries("libGL.so.1", "libGLU.so.1");
}

void UnloadOpenGLLibraries() {
  CloseLibrary(s_GLLibrary);
  CloseLibrary(s_GLULibrary);
  CloseLibrary(s_EGLLibrary);
}

bool OpenGLLibraryLoaded() { return s_GLLibrary != nullptr; }
void *GLLibraryHandle() { return s_GLLibrary; }
void *GLULibraryHandle() { return s_GLULibrary; }

void ResolveCoreEntryPoints() {
  using enum TGLEntrySource;
  // Indexed by TGLEntrySource: GL11, GLX and GL12 all come from libGL, then GLU, EGL, and null for
  // EXT.
  void *const libraries[] = {s_GLLibrary, s_GLLibrary, s_GLLibrary, s_GLULibrary, s_EGLLibrary, nullptr};
// EXT names and names whose library is not open are skipped, so their slots keep whatever they
// held.
#define TF_GL_RESOLVE_CORE(source, name, type, kinds)                                                                  \
  if ((source) != EXT && libraries[static_cast<int>(source)])                                                          \
    Resolve(GL.name, libraries[static_cast<int>(source)], #name);
  TF_GL_ENTRY_POINTS(TF_GL_RESOLVE_CORE)
#undef TF_GL_RESOLVE_CORE
}

void ResolveExtensionEntryPoints() {
  using enum TGLEntrySource;
  // Without glXGetProcAddressARB each extension entry becomes null; afterwards this thread's
  // FlagsPixelFormat is reset to 0.
  const auto lookUp = GL.glXGetProcAddressARB;
#define TF_GL_RESOLVE_EXT(source, name, type, kinds)                                                                   \
  if ((source) == EXT)                                                                                                 \
    GL.name = lookUp ? reinterpret_cast<type>(lookUp(reinterpret_cast<const GLubyte *>(#name))) : nullptr;
  TF_GL_ENTRY_POINTS(TF_GL_RESOLVE_EXT)
#undef TF_GL_RESOLVE_EXT
  FlagsPixelFormat = 0;
}

/*
 * Holds thirteen function pointers that stand in for OpenGL texture-coordinate, texture-generation
 * and enable/disable calls, plus three switches that aim all thirteen at one target. The target is
 * Ignore, which drops its arguments, the table GL's plain entries, or the dual wrappers defined
 * here. s_Mode records the current target, so switching to the mode already set returns at once.
 * The plain switch copies the table's pointers at that moment and must therefore follow library
 * loading, while the dual wrappers read GL on every call.
 */
#include "opengl/texture_coordinate_routing.h"

#include "opengl/implementation_flags.h"
#include "platform/exception.h"

namespace {

// The values TexCoordRoutingMode reports; the pointer initialisers below correspond to Nowhere.
constexpr std::uint8_t Nowhere = 0;
constexpr std::uint8_t Plain = 1;
constexpr std::uint8_t Dual = 2;

std::uint8_t s_Mode = Nowhere;

// Each instance, one per signature, is a do-nothing function whose type matches a GL entry point,
// so it can sit in the same pointer.
template <class... A> void Ignore(A...) {}

// Texture coordinates: the plain call for the active unit, then the same values for unit 1.
void DualTexCoord2f(GLfloat s, GLfloat t) {
  // Coordinates go to whichever unit is current and then explicitly to unit 1. With unit 0
  // current, as OnBothUnits leaves it, units 0 and 1 both receive them.
  GL.glTexCoord2f(s, t);
  GL.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
}
void DualTexCoord2fv(const GLfloat *v) {
  GL.glTexCoord2fv(v);
  GL.glMultiTexCoord2fvARB(GL_TEXTURE1_ARB, v);
}
void DualTexCoord3f(GLfloat s, GLfloat t, GLfloat r) {
  GL.glTexCoord3f(s, t, r);
  GL.glMultiTexCoord3fARB(GL_TEXTURE1_ARB, s, t, r);
}
void DualTexCoord3fv(const GLfloat *v) {
  GL.glTexCoord3fv(v);
  GL.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, v);
}
void DualTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) {
  GL.glTexCoord4f(s, t, r, q);
  GL.glMultiTexCoord4fARB(GL_TEXTURE1_ARB, s, t, r, q);
}
void DualTexCoord4fv(const GLfloat *v) {
  GL.glTexCoord4fv(v);
  GL.glMultiTexCoord4fvARB(GL_TEXTURE1_ARB, v);
}

// Server-side state: the plain call, again with unit 1 active, then unit 0 is active whatever
// was active before.
template <auto Member, class... A> void OnBothUnits(A... args) {
  (GL.*Member)(args...);
  // Example: if unit 2 was active, RoutedEnable(GL_TEXTURE_2D) enables texturing on unit 2 and
  // unit 1, and unit 0 ends up active without having received the call.
  GL.glActiveTextureARB(GL_TEXTURE1_ARB);
  (GL.*Member)(args...);
  GL.glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Array pointers are client state, so the unit is switched with glClientActiveTextureARB rather
// than glActiveTextureARB. Both units get the same size, type, stride and pointer, and client unit
// 0 is active afterwards.
void DualTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer) {
  GL.glTexCoordPointer(size, type, stride, pointer);
  GL.glClientActiveTextureARB(GL_TEXTURE1_ARB);
  GL.glTexCoordPointer(size, type, stride, pointer);
  GL.glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

} // namespace

// The process starts in Nowhere mode: static initialisation needs no loaded library, and calls
// made before a viewer sets a route are dropped.
decltype(TGLEntryPoints::glTexCoord2f) RoutedTexCoord2f = &Ignore<GLfloat, GLfloat>;
decltype(TGLEntryPoints::glTexCoord2fv) RoutedTexCoord2fv = &Ignore<const GLfloat *>;
decltype(TGLEntryPoints::glTexCoord3f) RoutedTexCoord3f = &Ignore<GLfloat, GLfloat, GLfloat>;
decltype(TGLEntryPoints::glTexCoord3fv) RoutedTexCoord3fv = &Ignore<const GLfloat *>;
decltype(TGLEntryPoints::glTexCoord4f) RoutedTexCoord4f = &Ignore<GLfloat, GLfloat, GLfloat, GLfloat>;
decltype(TGLEntryPoints::glTexCoord4fv) RoutedTexCoord4fv = &Ignore<const GLfloat *>;
decltype(TGLEntryPoints::glTexGenf) RoutedTexGenf = &Ignore<GLenum, GLenum, GLfloat>;
decltype(TGLEntryPoints::glTexGenfv) RoutedTexGenfv = &Ignore<GLenum, GLenum, const GLfloat *>;
decltype(TGLEntryPoints::glTexGeni) RoutedTexGeni = &Ignore<GLenum, GLenum, GLint>;
decltype(TGLEntryPoints::glTexGeniv) RoutedTexGeniv = &Ignore<GLenum, GLenum, const GLint *>;
decltype(TGLEntryPoints::glTexCoordPointer) RoutedTexCoordPointer = &Ignore<GLint, GLenum, GLsizei, const GLvoid *>;
decltype(TGLEntryPoints::glEnable) RoutedEnable = &Ignore<GLenum>;
decltype(TGLEntryPoints::glDisable) RoutedDisable = &Ignore<GLenum>;

std::uint8_t TexCoordRoutingMode() { return s_Mode; }

// Each switch first compares the mode, so repeating the same switch for every object costs one
// compare.
void RouteTexCoordsNowhere() {
  if (s_Mode == Nowhere)
    return;
  s_Mode = Nowhere;
  RoutedTexCoord2f = &Ignore<GLfloat, GLfloat>;
  RoutedTexCoord2fv = &Ignore<const GLfloat *>;
  RoutedTexCoord3f = &Ignore<GLfloat, GLfloat, GLfloat>;
  RoutedTexCoord3fv = &Ignore<const GLfloat *>;
  RoutedTexCoord4f = &Ignore<GLfloat, GLfloat, GLfloat, GLfloat>;
  RoutedTexCoord4fv = &Ignore<const GLfloat *>;
  RoutedTexGenf = &Ignore<GLenum, GLenum, GLfloat>;
  RoutedTexGenfv = &Ignore<GLenum, GLenum, const GLfloat *>;
  RoutedTexGeni = &Ignore<GLenum, GLenum, GLint>;
  RoutedTexGeniv = &Ignore<GLenum, GLenum, const GLint *>;
  RoutedTexCoordPointer = &Ignore<GLint, GLenum, GLsizei, const GLvoid *>;
  RoutedEnable = &Ignore<GLenum>;
  RoutedDisable = &Ignore<GLenum>;
}

void RouteTexCoordsPlain() {
  if (s_Mode == Plain)
    return;
  s_Mode = Plain;
  // These are copies of the pointer values, so a table refilled later is not seen until the mode
  // is left and entered again.
  RoutedTexCoord2f = GL.glTexCoord2f;
  RoutedTexCoord2fv = GL.glTexCoord2fv;
  RoutedTexCoord3f = GL.glTexCoord3f;
  RoutedTexCoord3fv = GL.glTexCoord3fv;
  RoutedTexCoord4f = GL.glTexCoord4f;
  RoutedTexCoord4fv = GL.glTexCoord4fv;
  RoutedTexGenf = GL.glTexGenf;
  RoutedTexGenfv = GL.glTexGenfv;
  RoutedTexGeni = GL.glTexGeni;
  RoutedTexGeniv = GL.glTexGeniv;
  RoutedTexCoordPointer = GL.glTexCoordPointer;
  RoutedEnable = GL.glEnable;
  RoutedDisable = GL.glDisable;
}

void RouteTexCoordsDual() {
  if (s_Mode == Dual)
    return;
  s_Mode = Dual;
  // As the library header asks for optional entry points, the multitexture flag is tested rather
  // than the multitexture pointers themselves.
  Assert(GL_ARB_multitexture, "Assertion failure", "XOpenGL", 268);
  RoutedTexCoord2f = &DualTexCoord2f;
  RoutedTexCoord2fv = &DualTexCoord2fv;
  RoutedTexCoord3f = &DualTexCoord3f;
  RoutedTexCoord3fv = &DualTexCoord3fv;
  RoutedTexCoord4f = &DualTexCoord4f;
  RoutedTexCoord4fv = &DualTexCoord4fv;
  // Each OnBothUnits instance is chosen by a member pointer plus argument types. Those types must
  // match the member's parameters exactly for the function to convert to the routed pointer type.
  RoutedTexGenf = &OnBothUnits<&TGLEntryPoints::glTexGenf, GLenum, GLenum, GLfloat>;
  RoutedTexGenfv = &OnBothUnits<&TGLEntryPoints::glTexGenfv, GLenum, GLenum, const GLfloat *>;
  RoutedTexGeni = &OnBothUnits<&TGLEntryPoints::glTexGeni, GLenum, GLenum, GLint>;
  RoutedTexGeniv = &OnBothUnits<&TGLEntryPoints::glTexGeniv, GLenum, GLenum, const GLint *>;
  RoutedTexCoordPointer = &DualTexCoordPointer;
  RoutedEnable = &OnBothUnits<&TGLEntryPoints::glEnable, GLenum>;
  RoutedDisable = &OnBothUnits<&TGLEntryPoints::glDisable, GLenum>;
}

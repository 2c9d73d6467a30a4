// Texture-coordinate routing: where the texture coordinates and texture-generation settings
// that scene objects send end up.
//
// Objects call the thirteen Routed... routines exactly like the OpenGL calls they stand for. A
// process-wide switch decides where they go: nowhere (program start, before any viewer exists),
// to the plain OpenGL call (set by the viewer), or to the plain call and the same call for
// texture unit 1 (set by a material with a second texture while its object is drawn). Each
// routine is a function pointer, so a routed call costs one indirect call; switching rewrites the
// thirteen pointers and does nothing when the mode is unchanged.
#pragma once

#include "opengl/entry_points.h"

#include <cstdint>

extern decltype(TGLEntryPoints::glTexCoord2f) RoutedTexCoord2f;
extern decltype(TGLEntryPoints::glTexCoord2fv) RoutedTexCoord2fv;
extern decltype(TGLEntryPoints::glTexCoord3f) RoutedTexCoord3f;
extern decltype(TGLEntryPoints::glTexCoord3fv) RoutedTexCoord3fv;
extern decltype(TGLEntryPoints::glTexCoord4f) RoutedTexCoord4f;
extern decltype(TGLEntryPoints::glTexCoord4fv) RoutedTexCoord4fv;
extern decltype(TGLEntryPoints::glTexGenf) RoutedTexGenf;
extern decltype(TGLEntryPoints::glTexGenfv) RoutedTexGenfv;
extern decltype(TGLEntryPoints::glTexGeni) RoutedTexGeni;
extern decltype(TGLEntryPoints::glTexGeniv) RoutedTexGeniv;
extern decltype(TGLEntryPoints::glTexCoordPointer) RoutedTexCoordPointer;
extern decltype(TGLEntryPoints::glEnable) RoutedEnable;
extern decltype(TGLEntryPoints::glDisable) RoutedDisable;

// 0 nowhere, 1 plain, 2 dual.
std::uint8_t TexCoordRoutingMode();

// Every routed routine accepts its arguments and does nothing.
void RouteTexCoordsNowhere();
// Every routed routine becomes the table's plain entry point as it is now: load the OpenGL
// libraries first.
void RouteTexCoordsPlain();
// Every routed routine sends its call to unit 0 and unit 1 and leaves unit 0 active. Needs the
// flag GL_ARB_multitexture; without it the call fails with an assertion, the routines stay as
// they were, and the mode is still recorded as dual.
void RouteTexCoordsDual();

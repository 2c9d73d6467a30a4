// OpenGL rendering contexts of the window system: GLX for windows, EGL for off-screen surfaces.
//
// A context is created for a device context whose pixel format is set, and always shares display
// lists and textures with the process's first live context of the same kind and display, so
// that all viewers share their lists. Handles are small positive integers; the creator owns the
// handle and gives it back with DeleteContext. Every call goes through the entry-point table.
//
// Each function that can fail records the reason as this thread's last error, which
// LastGLPlatformError (platform/gl_error.h) turns into the platform's OS error.
#pragma once

#include "platform/device_context.h"
#include "platform/gl_error.h"

// 0 on failure. Layers other than 0 (overlay or underlay planes) exist only where GLX offers
// a visual of that level.
HGLRC CreateLayerContext(HDC dc, int layer);
// Makes the pair current on this thread; (0, 0) releases whatever context is current.
bool MakeCurrent(HDC dc, HGLRC rc);
bool DeleteContext(HGLRC rc);
// Lists are shared when a context is created, never later: this only tells whether the two live
// contexts are of one share group (same kind, display and screen), which is then always so.
bool ShareLists(HGLRC shared, HGLRC rc);
bool SwapBuffers(HDC dc);

/*
 * Creates, binds, deletes and swaps OpenGL rendering contexts, sending each handle to GLX when its
 * pixel format belongs to a window and to EGL when it belongs to an off-screen surface. Every
 * function first looks its handles up in the registry, and a failed lookup has already recorded
 * the last error, so those paths only return failure. A new context shares lists with a live
 * context that ShareContextFor finds, and is added to the registry only once it exists. The
 * thread-local record of what was last made current lets MakeCurrent release the old binding
 * through the right API before binding the new one.
 */
#include "platform/gl_context.h"

#include "opengl/entry_points.h"
#include "platform/gl_registry.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>

namespace {

// What this thread made current last, so that releasing needs no query of either API.
enum class TCurrentKind : std::uint8_t { Nothing, Window, Offscreen };
// Set only after a successful bind or release, and Release goes by it instead of asking GLX or
// EGL, so only bindings made through MakeCurrent are seen here.
thread_local TCurrentKind t_Current = TCurrentKind::Nothing;
// The X display of a window binding, needed because the GLX unbind must name its display; it stays
// null for Nothing and Offscreen, since Release clears it before any new bind.
thread_local _XDisplay *t_CurrentDisplay = nullptr;

// Unbinds whatever this thread bound last; on failure the record is kept, so a later call tries
// the same API again.
bool Release() {
  switch (t_Current) {
  case TCurrentKind::Nothing: return true;
  case TCurrentKind::Window: {
    TXErrorTrap trap(t_CurrentDisplay);
    GL.glXMakeCurrent(t_CurrentDisplay, None, nullptr);
    if (trap.Failed("glXMakeCurrent"))
      return false;
    break;
  }
  case TCurrentKind::Offscreen:
    // EGL keeps a current context per bound API, so the OpenGL API is bound before releasing, as
    // it was when the context was made.
    GL.eglBindAPI(EGL_OPENGL_API);
    if (!GL.eglMakeCurrent(OffscreenDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
      SetLastEGLError("eglMakeCurrent");
      return false;
    }
    break;
  }
  t_Current = TCurrentKind::Nothing;
  t_CurrentDisplay = nullptr;
  return true;
}

// Finds the format's X visual again, checks that its GLX level equals the requested layer (0 is
// the main plane, above 0 an overlay, below 0 an underlay), and creates a direct context sharing
// lists with the first matching live context.
HGLRC CreateWindowContext(const TGLDeviceContextRecord &dc, const TGLPixelFormatRecord &format, int layer) {
  XVisualInfo pattern{};
  pattern.visualid = format.visualId;
  pattern.screen = format.screen;
  int count = 0;
  // The visual is matched by ID and screen together; the returned list is freed with XFree on
  // every path that gets past this check.
  XVisualInfo *visual = XGetVisualInfo(dc.display, VisualIDMask | VisualScreenMask, &pattern, &count);
  if (!visual) {
    SetLastGLPlatformError(ENOENT, "The visual of the pixel format no longer exists.");
    return HGLRC{};
  }
  int level = 0;
  GL.glXGetConfig(dc.display, visual, GLX_LEVEL, &level);
  if (level != layer) {
    XFree(visual);
    SetLastGLPlatformError(EINVAL, "The pixel format has no plane of layer " + std::to_string(layer) + ".");
    return HGLRC{};
  }
  // Display, screen and format are filled before ShareContextFor, which compares the kind (window
  // here), the display and the screen.
  TGLContextRecord record;
  record.display = dc.display;
  record.screen = dc.screen;
  record.format = dc.format;
  auto *share = static_cast<GLXContext>(ShareContextFor(record));
  TXErrorTrap trap(dc.display);
  GLXContext context = GL.glXCreateContext(dc.display, visual, share, True);
  XFree(visual);
  // The X error is checked before the null result, so when the server reported one its text
  // becomes the reason.
  if (trap.Failed("glXCreateContext"))
    return HGLRC{};
  if (!context) {
    SetLastGLPlatformError(ENOMEM, "glXCreateContext failed.");
    return HGLRC{};
  }
  record.context = context;
  return AddContext(record);
}

HGLRC CreateOffscreenContext(const TGLDeviceContextRecord &dc, const TGLPixelFormatRecord &format, int layer) {
  if (layer != 0) {
    SetLastGLPlatformError(EINVAL, "Off-screen surfaces have no overlay or underlay planes.");
    return HGLRC{};
  }
  TGLContextRecord record;
  record.offscreen = true;
  // Display and screen keep their defaults, so every off-screen context falls into one share
  // group.
  record.format = dc.format;
  void *display = OffscreenDisplay();
  // The default desktop OpenGL context is the compatibility profile, as OpenGL 1.1 code needs.
  GL.eglBindAPI(EGL_OPENGL_API);
  const EGLint attributes[] = {EGL_NONE};
  void *context = GL.eglCreateContext(display, format.config, ShareContextFor(record), attributes);
  if (context == EGL_NO_CONTEXT) {
    SetLastEGLError("eglCreateContext");
    return HGLRC{};
  }
  record.context = context;
  return AddContext(record);
}

} // namespace

// The device context must exist, carry a nonzero format, and that format must be registered; each
// miss returns 0 with the error already set.
HGLRC CreateLayerContext(HDC dc, int layer) {
  const TGLDeviceContextRecord *record = FindDeviceContext(dc);
  if (!record)
    return HGLRC{};
  if (record->format == 0) {
    SetLastGLPlatformError(EINVAL, "The device context has no pixel format.");
    return HGLRC{};
  }
  const TGLPixelFormatRecord *format = FindPixelFormat(record->format);
  if (!format)
    return HGLRC{};
  return format->offscreen ? CreateOffscreenContext(*record, *format, layer)
                           : CreateWindowContext(*record, *format, layer);
}

// The (0, 0) pair only releases; any other pair must name live records with the same format
// number.
bool MakeCurrent(HDC dc, HGLRC rc) {
  if (dc == HDC{} && rc == HGLRC{})
    return Release();
  const TGLDeviceContextRecord *surface = FindDeviceContext(dc);
  const TGLContextRecord *context = FindContext(rc);
  if (!surface || !context)
    return false;
  if (surface->format != context->format) {
    SetLastGLPlatformError(EINVAL, "The device context and the rendering context have different pixel formats.");
    return false;
  }
  // The previous binding goes first, even when it belongs to the other API, so this code never
  // leaves a GLX and an EGL context bound on one thread together.
  if (!Release())
    return false;
  if (context->offscreen) {
    GL.eglBindAPI(EGL_OPENGL_API);
    // The same pbuffer serves as draw and read surface.
    if (!GL.eglMakeCurrent(OffscreenDisplay(), surface->surface, surface->surface, context->context)) {
      SetLastEGLError("eglMakeCurrent");
      return false;
    }
    t_Current = TCurrentKind::Offscreen;
    return true;
  }
  TXErrorTrap trap(surface->display);
  const Bool made = GL.glXMakeCurrent(surface->display, surface->window, static_cast<GLXContext>(context->context));
  // As in creation, an X error takes precedence over a False result.
  if (trap.Failed("glXMakeCurrent"))
    return false;
  if (!made) {
    SetLastGLPlatformError(EINVAL, "glXMakeCurrent failed.");
    return false;
  }
  t_Current = TCurrentKind::Window;
  t_CurrentDisplay = surface->display;
  return true;
}

// The handle is removed only after the destroy call succeeds, so a failed delete leaves it valid
// for another try.
bool DeleteContext(HGLRC rc) {
  const TGLContextRecord *record = FindContext(rc);
  if (!record)
    return false;
  if (record->offscreen) {
    if (!GL.eglDestroyContext(OffscreenDisplay(), record->context)) {
      SetLastEGLError("eglDestroyContext");
      return false;
    }
  } else {
    TXErrorTrap trap(record->display);
    GL.glXDestroyContext(record->display, static_cast<GLXContext>(record->context));
    if (trap.Failed("glXDestroyContext"))
      return false;
  }
  RemoveContext(rc);
  return true;
}

bool ShareLists(HGLRC shared, HGLRC rc) {
  const TGLContextRecord *first = FindContext(shared);
  const TGLContextRecord *second = FindContext(rc);
  if (!first || !second)
    return false;
  // Compares exactly the fields ShareContextFor matches on; neither context is changed.
  if (first->offscreen != second->offscreen || first->display != second->display || first->screen != second->screen) {
    SetLastGLPlatformError(EINVAL, "Contexts of different displays cannot share lists.");
    return false;
  }
  return true;
}

bool SwapBuffers(HDC dc) {
  const TGLDeviceContextRecord *record = FindDeviceContext(dc);
  if (!record)
    return false;
  // Memory device contexts are the off-screen pbuffers, and one that has no surface yet (no format
  // set) fails; a GLX swap reports nothing, so the window path always returns true.
  if (record->objectType == OBJ_MEMDC)
    return record->surface && GL.eglSwapBuffers(OffscreenDisplay(), record->surface);
  GL.glXSwapBuffers(record->display, record->window);
  return true;
}

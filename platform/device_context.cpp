/*
 * Creates, finds and releases handles through the registry kept by AddDeviceContext,
 * FindDeviceContext and RemoveDeviceContext. A window context records the window's screen, visual
 * id and size, read once here, and an off-screen one records only its size and alpha. A failed
 * creation sets the platform error and returns handle 0.
 */
#include "platform/device_context.h"

#include "opengl/entry_points.h"
#include "platform/gl_error.h"
#include "platform/gl_registry.h"

#include <X11/Xlib.h>

#include <cerrno>

HDC CreateWindowDC(_XDisplay *display, unsigned long window) {
  XWindowAttributes attributes{};
  // A null display or a failed attribute query is reported as EBADF.
  if (!display || !XGetWindowAttributes(display, window, &attributes)) {
    SetLastGLPlatformError(EBADF, "The X window is invalid.");
    return HDC{};
  }
  TGLDeviceContextRecord record;
  record.objectType = OBJ_DC;
  record.display = display;
  record.window = window;
  record.screen = XScreenNumberOfScreen(attributes.screen);
  record.visualId = XVisualIDFromVisual(attributes.visual);
  record.width = attributes.width;
  record.height = attributes.height;
  return AddDeviceContext(record);
}

HDC CreateOffscreenDC(int width, int height, bool alpha) {
  if (width <= 0 || height <= 0) {
    SetLastGLPlatformError(EINVAL, "An off-screen surface needs a positive size.");
    return HDC{};
  }
  TGLDeviceContextRecord record;
  record.objectType = OBJ_MEMDC;
  record.width = width;
  record.height = height;
  record.alpha = alpha;
  return AddDeviceContext(record);
}

void ReleaseDC(HDC dc) {
  TGLDeviceContextRecord *record = FindDeviceContext(dc);
  if (!record)
    return;
  // The surface is destroyed only when one was made and eglDestroySurface was loaded; the record
  // is removed either way.
  if (record->surface && GL.eglDestroySurface)
    GL.eglDestroySurface(OffscreenDisplay(), record->surface);
  RemoveDeviceContext(dc);
}

int GetObjectType(HDC dc) {
  const TGLDeviceContextRecord *record = FindDeviceContext(dc);
  return record ? record->objectType : 0;
}

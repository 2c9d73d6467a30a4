/*
 * Keeps the process-wide tables behind the platform's device-context, rendering-context and
 * pixel-format handles, together with this thread's last error and the X error trap. Device and
 * rendering contexts are map entries keyed by counters that only go up, so a removed handle fails
 * its lookup instead of naming a newer object. Pixel formats sit in a vector, one entry per
 * distinct format, and are never removed, so their 1-based numbers stay valid. Lookups record
 * EBADF or EINVAL on a miss, and the surfaceless EGL display is opened once and cached.
 */
#include "platform/gl_registry.h"

#include "opengl/entry_points.h"
#include "platform/gl_error.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <map>
#include <vector>

namespace {

// std::map keeps element addresses across inserts and other erases, so pointers from
// FindDeviceContext and FindContext stay valid until their own entry is removed.
std::map<std::int32_t, TGLDeviceContextRecord> s_DeviceContexts;
std::map<std::int32_t, TGLContextRecord> s_Contexts;
// A pointer from FindPixelFormat lasts only until a new format is registered, since push_back may
// move the elements.
std::vector<TGLPixelFormatRecord> s_PixelFormats;
std::int32_t s_NextDeviceContext = 1;
std::int32_t s_NextContext = 1;
// Set only after a successful eglInitialize; a failure leaves it null, so the next call tries
// again.
void *s_OffscreenDisplay = nullptr;

// Per thread, so one thread's failure does not replace the reason another thread is about to
// report.
thread_local int t_LastErrorCode = 0;
thread_local std::string t_LastErrorText;

// The X error that arrived while a trap was set, on this thread.
thread_local int t_XErrorCode = 0;
thread_local std::string t_XErrorText;

// Installed while a trap is set: keeps the error's code and text instead of ending the process;
// when several errors arrive before a check, the last one wins.
int RecordXError(Display *display, XErrorEvent *event) {
  t_XErrorCode = event->error_code;
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  t_XErrorText = text;
  return 0;
}

// Only names codes; any other value, such as 0 when eglGetError is not loaded, reads as unknown.
const char *EGLErrorName(EGLint code) {
  switch (code) {
  case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
  case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
  case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
  case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
  case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
  case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
  case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
  case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
  case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
  case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
  case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
  case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
  case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
  case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
  default: return "unknown EGL error";
  }
}

} // namespace

// Neither reading the record nor a successful call clears it.
EOSError LastGLPlatformError() { return SystemError(t_LastErrorCode, t_LastErrorText); }

void SetLastGLPlatformError(int code, const std::string &description) {
  t_LastErrorCode = code;
  t_LastErrorText = description;
}

TGLDeviceContextRecord *FindDeviceContext(HDC dc) {
  auto found = s_DeviceContexts.find(HandleValue(dc));
  if (found != s_DeviceContexts.end())
    return &found->second;
  SetLastGLPlatformError(EBADF, "The device context handle is invalid.");
  return nullptr;
}

// The counter starts at 1, so handle 0 never names a record.
HDC AddDeviceContext(const TGLDeviceContextRecord &record) {
  const std::int32_t handle = s_NextDeviceContext++;
  s_DeviceContexts[handle] = record;
  return HDC{handle};
}

void RemoveDeviceContext(HDC dc) { s_DeviceContexts.erase(HandleValue(dc)); }

// Linear search: window formats match on display, screen and visual ID, off-screen formats on the
// EGL config ID alone. Example: with two formats known, a new distinct record is appended and gets
// 3, while asking again for either known one returns 1 or 2.
int PixelFormatNumber(const TGLPixelFormatRecord &record) {
  for (std::size_t i = 0; i < s_PixelFormats.size(); ++i) {
    const TGLPixelFormatRecord &known = s_PixelFormats[i];
    const bool same = known.offscreen == record.offscreen &&
                      (record.offscreen ? known.configId == record.configId
                                        : known.display == record.display && known.screen == record.screen &&
                                              known.visualId == record.visualId);
    if (same)
      return static_cast<int>(i) + 1;
  }
  s_PixelFormats.push_back(record);
  return static_cast<int>(s_PixelFormats.size());
}

// Numbers are 1-based positions, so 0, negatives and anything past the end fail with EINVAL.
const TGLPixelFormatRecord *FindPixelFormat(int format) {
  if (format < 1 || format > static_cast<int>(s_PixelFormats.size())) {
    SetLastGLPlatformError(EINVAL, "The pixel format is invalid.");
    return nullptr;
  }
  return &s_PixelFormats[format - 1];
}

TGLContextRecord *FindContext(HGLRC rc) {
  auto found = s_Contexts.find(HandleValue(rc));
  if (found != s_Contexts.end())
    return &found->second;
  SetLastGLPlatformError(EBADF, "The rendering context handle is invalid.");
  return nullptr;
}

HGLRC AddContext(const TGLContextRecord &record) {
  const std::int32_t handle = s_NextContext++;
  s_Contexts[handle] = record;
  return HGLRC{handle};
}

void RemoveContext(HGLRC rc) { s_Contexts.erase(HandleValue(rc)); }

// Maps iterate in key order and keys only grow, so the first match is the oldest live context of
// that kind, display and screen; nullptr makes the new context the first of its group.
void *ShareContextFor(const TGLContextRecord &record) {
  for (const auto &[handle, live] : s_Contexts)
    if (live.offscreen == record.offscreen && live.display == record.display && live.screen == record.screen)
      return live.context;
  return nullptr;
}

void *OffscreenDisplay() {
  if (s_OffscreenDisplay)
    return s_OffscreenDisplay;
  // Missing entry points are reported as an unloaded library before any EGL call is made.
  if (!GL.eglGetPlatformDisplay || !GL.eglInitialize) {
    SetLastGLPlatformError(ELIBACC, "The EGL library (libEGL.so.1) is not loaded.");
    return nullptr;
  }
  void *display = GL.eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    SetLastEGLError("eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA)");
    return nullptr;
  }
  EGLint major = 0;
  EGLint minor = 0;
  if (!GL.eglInitialize(display, &major, &minor)) {
    SetLastEGLError("eglInitialize");
    return nullptr;
  }
  s_OffscreenDisplay = display;
  return display;
}

void SetLastEGLError(const char *call) {
  // Without eglGetError the code recorded is 0.
  const EGLint code = GL.eglGetError ? GL.eglGetError() : 0;
  SetLastGLPlatformError(code, std::string(call) + " failed: " + EGLErrorName(code));
}

// Syncing first delivers errors of earlier requests under the old handler, so they are not charged
// to this call; then the code is cleared and the previous handler kept for the destructor.
TXErrorTrap::TXErrorTrap(_XDisplay *display) : m_Display(display) {
  XSync(m_Display, False);
  t_XErrorCode = 0;
  m_Previous = reinterpret_cast<int (*)(_XDisplay *, void *)>(XSetErrorHandler(RecordXError));
}

// A last sync lets errors of requests sent after the last check arrive while this handler is still
// set, before the previous one comes back.
TXErrorTrap::~TXErrorTrap() {
  XSync(m_Display, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_Previous));
}

// XSync waits until the server has handled every request sent so far, so any error they caused has
// reached RecordXError; clearing the code afterwards makes a second check on the same trap report
// only newer errors.
bool TXErrorTrap::Failed(const char *call) {
  XSync(m_Display, False);
  if (t_XErrorCode == 0)
    return false;
  SetLastGLPlatformError(t_XErrorCode, std::string(call) + " failed: " + t_XErrorText);
  t_XErrorCode = 0;
  return true;
}

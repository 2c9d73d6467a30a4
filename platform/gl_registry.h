// The window-system records behind device-context, pixel-format and rendering-context handles.
//
// Internal to the platform's GLX and EGL code: the handles the engine holds are keys into these
// process-wide tables. X and EGL objects appear as opaque pointers here; only the .cpp files
// include the window-system headers.
#pragma once

#include "platform/device_context.h"

#include <string>

struct TGLDeviceContextRecord {
  int objectType = 0;
  // A window.
  _XDisplay *display = nullptr;
  unsigned long window = 0;
  int screen = 0;
  unsigned long visualId = 0;
  // An off-screen surface: its size, and the pbuffer once a format is set.
  int width = 0;
  int height = 0;
  bool alpha = false;
  void *surface = nullptr;
  int format = 0;
};

struct TGLPixelFormatRecord {
  bool offscreen = false;
  _XDisplay *display = nullptr;
  int screen = 0;
  unsigned long visualId = 0;
  void *config = nullptr;
  int configId = 0;
};

struct TGLContextRecord {
  bool offscreen = false;
  _XDisplay *display = nullptr;
  int screen = 0;
  void *context = nullptr;
  int format = 0;
};

// nullptr for a handle that names nothing (and the last error says so).
TGLDeviceContextRecord *FindDeviceContext(HDC dc);
HDC AddDeviceContext(const TGLDeviceContextRecord &record);
void RemoveDeviceContext(HDC dc);

// The number of a format, registering it on first sight; numbers start at 1.
int PixelFormatNumber(const TGLPixelFormatRecord &record);
const TGLPixelFormatRecord *FindPixelFormat(int format);

TGLContextRecord *FindContext(HGLRC rc);
HGLRC AddContext(const TGLContextRecord &record);
void RemoveContext(HGLRC rc);
// The oldest live context of the same kind, display and screen: new contexts share its lists.
void *ShareContextFor(const TGLContextRecord &record);

// The surfaceless EGL display, initialised on first use; nullptr when EGL or the platform is
// missing (the last error says which).
void *OffscreenDisplay();

// Records an EGL failure of the named call with eglGetError's code.
void SetLastEGLError(const char *call);

// Turns X protocol errors of GLX calls into a failure the caller can report, instead of the
// default handler ending the process.
class TXErrorTrap {
public:
  explicit TXErrorTrap(_XDisplay *display);
  ~TXErrorTrap();
  TXErrorTrap(const TXErrorTrap &) = delete;
  TXErrorTrap &operator=(const TXErrorTrap &) = delete;
  // Waits for the server; true when an error arrived since the trap was set. Records it as the
  // last error, naming the call.
  bool Failed(const char *call);

private:
  _XDisplay *m_Display;
  int (*m_Previous)(_XDisplay *, void *);
};

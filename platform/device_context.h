// Device contexts: small handles naming what OpenGL draws into.
//
// A device context names either an X window (display, drawable and the window's visual; drawn
// through GLX) or an off-screen surface (an EGL pbuffer on Mesa's surfaceless platform, which
// needs no X server). The object type tells them apart the way the engine's context code
// expects: a window reports OBJ_DC, an off-screen surface OBJ_MEMDC.
//
// Handles are small positive integers kept in a process-wide registry; 0 is "no context". The
// creator of a handle owns it and gives it back with ReleaseDC. Failures are reported as the
// platform's last error (LastGLPlatformError in platform/gl_error.h).
#pragma once

#include <cstdint>

struct _XDisplay;

enum class HDC : std::int32_t {};
enum class HGLRC : std::int32_t {};

constexpr std::int32_t HandleValue(HDC dc) { return static_cast<std::int32_t>(dc); }
constexpr std::int32_t HandleValue(HGLRC rc) { return static_cast<std::int32_t>(rc); }

// Object types of device contexts.
constexpr int OBJ_DC = 3;
constexpr int OBJ_METADC = 4;
constexpr int OBJ_MEMDC = 10;
constexpr int OBJ_ENHMETADC = 12;

// A device context for an existing X window; its visual is read from the window. The display
// must stay open while the handle lives.
HDC CreateWindowDC(_XDisplay *display, unsigned long window);

// An off-screen device context of the given size in pixels, with an alpha channel when asked
// (pictures with a transparent background). Its surface is created when its pixel format is
// set, which fails when libEGL or Mesa's surfaceless platform is missing.
HDC CreateOffscreenDC(int width, int height, bool alpha = false);

// Gives a handle back; its off-screen surface, if any, is destroyed. Unknown handles are ignored.
void ReleaseDC(HDC dc);

// OBJ_DC for a window, OBJ_MEMDC for an off-screen surface, 0 for a handle that names nothing.
int GetObjectType(HDC dc);

// Pixel formats of device contexts.
//
// The descriptor is the 40-byte record the engine fills to ask for a format; ChoosePixelFormat
// maps it onto GLX visual attributes (windows) or EGL config attributes (off-screen surfaces)
// and takes the closest format that exists: a depth of 32 bits falls back to 24 and then 16.
// Format numbers are small positive integers, one per distinct X visual or EGL config seen by
// the process, so that two contexts of the same format report the same number.
//
// In X11 a window's visual is fixed when the window is made, so a window must be created with
// the visual ChooseVisualForPixelFormat returns for the descriptor its context will ask for.
#pragma once

#include "platform/device_context.h"

#include <cstdint>

struct TPixelFormatDescriptor {
  std::uint16_t nSize;
  std::uint16_t nVersion;
  std::uint32_t dwFlags;
  std::uint8_t iPixelType;
  std::uint8_t cColorBits;
  std::uint8_t cRedBits;
  std::uint8_t cRedShift;
  std::uint8_t cGreenBits;
  std::uint8_t cGreenShift;
  std::uint8_t cBlueBits;
  std::uint8_t cBlueShift;
  std::uint8_t cAlphaBits;
  std::uint8_t cAlphaShift;
  std::uint8_t cAccumBits;
  std::uint8_t cAccumRedBits;
  std::uint8_t cAccumGreenBits;
  std::uint8_t cAccumBlueBits;
  std::uint8_t cAccumAlphaBits;
  std::uint8_t cDepthBits;
  std::uint8_t cStencilBits;
  std::uint8_t cAuxBuffers;
  std::uint8_t iLayerType;
  std::uint8_t bReserved;
  std::uint32_t dwLayerMask;
  std::uint32_t dwVisibleMask;
  std::uint32_t dwDamageMask;
};
static_assert(sizeof(TPixelFormatDescriptor) == 40);

constexpr std::uint32_t PFD_DOUBLEBUFFER = 0x01;
constexpr std::uint32_t PFD_STEREO = 0x02;
constexpr std::uint32_t PFD_DRAW_TO_WINDOW = 0x04;
constexpr std::uint32_t PFD_DRAW_TO_BITMAP = 0x08;
constexpr std::uint32_t PFD_SUPPORT_GDI = 0x10;
constexpr std::uint32_t PFD_SUPPORT_OPENGL = 0x20;
constexpr std::uint32_t PFD_NEED_PALETTE = 0x80;
constexpr std::uint8_t PFD_TYPE_RGBA = 0;
constexpr std::uint8_t PFD_MAIN_PLANE = 0;
constexpr std::uint8_t PFD_OVERLAY_PLANE = 1;
constexpr std::uint8_t PFD_UNDERLAY_PLANE = 0xFF;

// The closest format for the descriptor on this device context; 0 when there is none.
int ChoosePixelFormat(HDC dc, const TPixelFormatDescriptor &descriptor);
// Binds the format to the device context: an off-screen context gets its surface here; a window
// accepts only the format of its own visual. False on failure (see LastGLPlatformError).
bool SetPixelFormat(HDC dc, int format, const TPixelFormatDescriptor &descriptor);
// Fills the descriptor from the format's real attributes; returns the format, 0 when unknown.
int DescribePixelFormat(HDC dc, int format, unsigned size, TPixelFormatDescriptor &descriptor);
// The format bound to the device context; 0 when none is.
int GetPixelFormat(HDC dc);

// The X visual (an XVisualInfo *) that ChoosePixelFormat would pick for a window on this
// screen, for creating that window; nullptr when none exists. Free it with FreeVisualInfo.
void *ChooseVisualForPixelFormat(_XDisplay *display, int screen, const TPixelFormatDescriptor &descriptor);
void FreeVisualInfo(void *visualInfo);

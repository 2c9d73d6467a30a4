// Rendering contexts: making, activating, releasing and destroying them.
//
// A viewer makes one context for its window with MakeRenderingContext and destroys it with
// DestroyRenderingContext; whoever does OpenGL work outside a frame brackets it with
// a TContextActivation (or ActivateRenderingContext(dc, rc) ... DeactivateRenderingContext()).
// Activations nest and are process-wide: only the outermost makes the context current and only
// the outermost release clears it, so ActiveDC() tells anyone whether some context is current.
// Activation is also where the implementation flags are read for a pixel format not seen before
// on this thread.
//
// Broken nesting fails with the assertion texts of unit "OpenGL12"; platform failures raise
// EMakeCurrentFaileException, Exception or the platform's OS error.
#pragma once

#include "components/set.h"
#include "platform/device_context.h"
#include "platform/exception.h"
#include "platform/pixel_format.h"

#include <cstdint>

enum class TContextCreateOption : std::uint8_t { ccDoubleBuffer, ccGDI, ccStereo };
constexpr auto EnumNames(TContextCreateOption) { return MakeEnumNames("ccDoubleBuffer", "ccGDI", "ccStereo"); }
using TContextCreateOptions = TSet<TContextCreateOption>;

// Making a context current failed: "wglMakeCurrent failed: DC=<dc>, RC=<rc>".
class EMakeCurrentFaileException : public Exception {
public:
  using Exception::Exception;
};

// The descriptor MakeRenderingContext asks for on a device context of this object type:
// RGBA, depth 32 whatever the caller wants, PFD_DRAW_TO_BITMAP for memory and metafile types.
TPixelFormatDescriptor RenderingContextDescriptor(int objectType, TContextCreateOptions options, std::int32_t colorBits,
                                                  std::int32_t stencilBits, std::int32_t accumBits,
                                                  std::int32_t auxBuffers, std::int32_t layer);

// Chooses and sets the pixel format on dc and creates a context for it; never returns 0.
// Resets this thread's FlagsPixelFormat so that the next activation reads the flags again.
HGLRC MakeRenderingContext(HDC dc, TContextCreateOptions options, std::int32_t colorBits, std::int32_t stencilBits,
                           std::int32_t accumBits, std::int32_t auxBuffers, std::int32_t layer);

// The X visual (XVisualInfo *) a window needs so that MakeRenderingContext can later create the
// context it asks for with the same arguments; loads the libraries first. nullptr when none fits.
// Free the result with FreeVisualInfo (platform/pixel_format.h).
void *ChooseVisualForRenderingContext(_XDisplay *display, int screen, TContextCreateOptions options,
                                      std::int32_t colorBits, std::int32_t stencilBits, std::int32_t accumBits,
                                      std::int32_t auxBuffers);

void ActivateRenderingContext(HDC dc, HGLRC rc);
void DeactivateRenderingContext();
void DestroyRenderingContext(HGLRC rc);

// One activation held for a scope: the engine's only way to bracket OpenGL work outside a frame,
// so that no context stays current when the work throws.
//
// Failed deactivations: Close() deactivates and raises a failure like any other call, so a scope
// that ends normally calls Close() and its caller hears of it. The destructor closes an activation
// still open (the scope is being left by an exception) and never throws: the exception already on
// its way is the failure the caller hears of, and a second one would terminate the program, so a
// deactivation failing there is dropped. Either way the activation counts as closed.
class TContextActivation {
public:
  TContextActivation(HDC dc, HGLRC rc) { ActivateRenderingContext(dc, rc); }
  ~TContextActivation() {
    if (!m_Open)
      return;
    m_Open = false;
    try {
      DeactivateRenderingContext();
    } catch (...) {
    }
  }
  TContextActivation(const TContextActivation &) = delete;
  TContextActivation &operator=(const TContextActivation &) = delete;

  void Close() {
    if (!m_Open)
      return;
    m_Open = false;
    DeactivateRenderingContext();
  }

private:
  bool m_Open = true;
};

// The pair of the outermost open activation; 0 when none is open.
HDC ActiveDC();
HGLRC ActiveRC();
// The number of open activations.
std::int32_t ActivationCount();

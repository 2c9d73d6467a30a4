/*
 * Builds the pixel-format request for a device context, creates contexts on it and keeps one
 * process-wide count of nested activations. RenderingContextDescriptor turns the options into a
 * descriptor. MakeRenderingContext and ChooseVisualForRenderingContext both pass that descriptor
 * to the platform, so a visual chosen early matches the context made later.
 * ActivateRenderingContext and DeactivateRenderingContext share s_ActiveDC, s_ActiveRC and
 * s_ActivationCount, and only the calls that move the count between 0 and 1 reach the platform.
 * DestroyRenderingContext asserts that the count is back at 0.
 */
#include "opengl/rendering_context.h"

#include "opengl/implementation_flags.h"
#include "opengl/opengl_library.h"
#include "platform/gl_context.h"

namespace {

// Process-wide, not per thread: the whole engine activates from the user-interface thread.
HDC s_ActiveDC{};
HGLRC s_ActiveRC{};
// Number of open activations. The pair above is set when the count goes from 0 to 1 and cleared
// when it drops back to 0.
std::int32_t s_ActivationCount = 0;

constexpr const char *Unit = "OpenGL12";

} // namespace

TPixelFormatDescriptor RenderingContextDescriptor(int objectType, TContextCreateOptions options, std::int32_t colorBits,
                                                  std::int32_t stencilBits, std::int32_t accumBits,
                                                  std::int32_t auxBuffers, std::int32_t layer) {
  using enum TContextCreateOption;
  TPixelFormatDescriptor descriptor{};
  descriptor.nSize = sizeof(TPixelFormatDescriptor);
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_SUPPORT_OPENGL;
  // Memory and metafile DCs draw into a bitmap. Any other object type, including the OBJ_DC that
  // ChooseVisualForRenderingContext passes, is taken as a window.
  const bool bitmap = objectType == OBJ_MEMDC || objectType == OBJ_METADC || objectType == OBJ_ENHMETADC;
  descriptor.dwFlags |= bitmap ? PFD_DRAW_TO_BITMAP : PFD_DRAW_TO_WINDOW;
  if (options.Contains(ccDoubleBuffer))
    descriptor.dwFlags |= PFD_DOUBLEBUFFER;
  if (options.Contains(ccGDI))
    descriptor.dwFlags |= PFD_SUPPORT_GDI;
  if (options.Contains(ccStereo))
    descriptor.dwFlags |= PFD_STEREO;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  // Each count is narrowed to one byte, so only values 0..255 are carried as given.
  descriptor.cColorBits = static_cast<std::uint8_t>(colorBits);
  descriptor.cAccumBits = static_cast<std::uint8_t>(accumBits);
  // Always the deepest depth buffer; the platform falls back to what exists.
  descriptor.cDepthBits = 32;
  descriptor.cStencilBits = static_cast<std::uint8_t>(stencilBits);
  descriptor.cAuxBuffers = static_cast<std::uint8_t>(auxBuffers);
  // Layer 0 asks for the main plane, a positive layer for an overlay plane and a negative one for
  // an underlay plane; for example, layer -1 gives PFD_UNDERLAY_PLANE.
  descriptor.iLayerType = layer == 0 ? PFD_MAIN_PLANE : layer > 0 ? PFD_OVERLAY_PLANE : PFD_UNDERLAY_PLANE;
  return descriptor;
}

HGLRC MakeRenderingContext(HDC dc, TContextCreateOptions options, std::int32_t colorBits, std::int32_t stencilBits,
                           std::int32_t accumBits, std::int32_t auxBuffers, std::int32_t layer) {
  // An object type of 0 means the handle is not a usable GDI object, and that is reported through
  // the platform's last error.
  const int objectType = GetObjectType(dc);
  if (objectType == 0)
    throw LastGLPlatformError();
  TPixelFormatDescriptor descriptor =
      RenderingContextDescriptor(objectType, options, colorBits, stencilBits, accumBits, auxBuffers, layer);
  // The handle is checked before the library is loaded, and loading happens before any
  // pixel-format call is made.
  if (!EnsureOpenGLLoaded())
    throw LastGLPlatformError();
  const int format = ChoosePixelFormat(dc, descriptor);
  if (format == 0)
    throw LastGLPlatformError();
  if (!SetPixelFormat(dc, format, descriptor))
    throw LastGLPlatformError();
  // RGBA visuals and configs never need a palette, so the described format is not looked at.
  DescribePixelFormat(dc, format, sizeof descriptor, descriptor);
  const HGLRC rc = CreateLayerContext(dc, layer);
  if (rc == HGLRC{})
    throw LastGLPlatformError();
  // A stored format of 0 differs from any nonzero format the DC reports, so the first activation
  // of this context rereads the flags.
  FlagsPixelFormat = 0;
  return rc;
}

void *ChooseVisualForRenderingContext(_XDisplay *display, int screen, TContextCreateOptions options,
                                      std::int32_t colorBits, std::int32_t stencilBits, std::int32_t accumBits,
                                      std::int32_t auxBuffers) {
  // Returns nullptr when the libraries cannot be loaded, which is the same result as when no
  // visual matches.
  if (!EnsureOpenGLLoaded())
    return nullptr;
  const TPixelFormatDescriptor descriptor =
      RenderingContextDescriptor(OBJ_DC, options, colorBits, stencilBits, accumBits, auxBuffers, 0);
  return ChooseVisualForPixelFormat(display, screen, descriptor);
}

void ActivateRenderingContext(HDC dc, HGLRC rc) {
  Assert(dc != HDC{}, "ActivateRenderingContext: DC must not be 0", Unit, 4963);
  Assert(rc != HGLRC{}, "ActivateRenderingContext: RC must not be 0", Unit, 4964);
  // A nested activation must name the pair that is already current. It only deepens the count and
  // never calls the platform.
  if (s_ActivationCount > 0) {
    Assert(dc == s_ActiveDC && rc == s_ActiveRC, "ActivateRenderingContext: incoherent DC/RC pair", Unit, 4985);
    ++s_ActivationCount;
    return;
  }
  // When making the context current fails, the count stays 0 and nothing is recorded.
  if (!MakeCurrent(dc, rc))
    throw EMakeCurrentFaileException("wglMakeCurrent failed: DC=" + std::to_string(HandleValue(dc)) +
                                     ", RC=" + std::to_string(HandleValue(rc)));
  s_ActiveDC = dc;
  s_ActiveRC = rc;
  s_ActivationCount = 1;
  // The flags and extension entry points are reread only when the DC's format differs from the one
  // they were last read for. FlagsPixelFormat is stored after both calls because
  // ResolveExtensionEntryPoints sets it to 0 itself.
  const int format = GetPixelFormat(dc);
  if (format != FlagsPixelFormat) {
    ReadImplementationFlags();
    ResolveExtensionEntryPoints();
    FlagsPixelFormat = format;
  }
}

void DeactivateRenderingContext() {
  Assert(s_ActivationCount > 0, "DeactivateRenderingContext: unbalanced activations", Unit, 4995);
  // The count is decremented before MakeCurrent runs, so if clearing fails and throws, this
  // activation still counts as closed.
  if (--s_ActivationCount > 0)
    return;
  if (!MakeCurrent(HDC{}, HGLRC{}))
    throw Exception("DeactivateRenderingContext: wglMakeCurrent failed");
  s_ActiveDC = HDC{};
  s_ActiveRC = HGLRC{};
}

void DestroyRenderingContext(HGLRC rc) {
  // A context may be deleted only while no activation is open, so the process-wide pair can never
  // name a deleted context.
  Assert(s_ActivationCount == 0, "DestroyRenderingContext: unbalanced activations", Unit, 5014);
  if (!DeleteContext(rc))
    throw Exception("DestroyRenderingContext: wglDeleteContext failed");
}

HDC ActiveDC() { return s_ActiveDC; }
HGLRC ActiveRC() { return s_ActiveRC; }
std::int32_t ActivationCount() { return s_ActivationCount; }

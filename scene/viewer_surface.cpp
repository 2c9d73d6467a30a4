// The viewer's surface and its context: the window's handle and visual, an off-screen surface
// and reading it back, making the rendering context with its fixed state, releasing both, and
// following the surface's size. The frames drawn on it are in stage_viewer.cpp.
#include "scene/stage_viewer.h"

#include "components/scoped_flag.h"
#include "materials/color.h"
#include "opengl/entry_points.h"
#include "opengl/implementation_flags.h"
#include "opengl/opengl_error.h"
#include "pictures/bitmap.h"
#include "platform/exception.h"
#include "platform/gl_context.h"
#include "scene/stage.h"

#include <algorithm>
#include <string>

// Only a visible viewer asks the window for its handle here, so a hidden viewer makes no handle
// through this call.
void TGLStageViewer::HandleNeeded() {
  if (m_Visible)
    m_Window->HandleNeeded();
}

// A viewer whose window has no handle yet is left alone. Otherwise the handle is destroyed and
// requested again in that order, so the window builds a new one at once.
void TGLStageViewer::Recreate() {
  if (!m_Window->HandleAllocated())
    return;
  m_Window->DestroyHandle();
  m_Window->HandleNeeded();
}

// Repeated calls reach the window only once. m_InvalidatePending is cleared by Created and
// AttachOffscreen, and after that the next call invalidates the window again.
void TGLStageViewer::Invalidate() {
  if (m_InvalidatePending)
    return;
  m_Window->Invalidate();
  m_InvalidatePending = true;
}

// Returns null when the OpenGL libraries are unavailable. Otherwise the visual is chosen with the
// same create options, 32 and StencilBits() that CreateContext later passes to
// MakeRenderingContext, so the context fits the window's visual.
void *TGLStageViewer::ChooseVisual(_XDisplay *display, int screen) {
  if (!m_OpenGLAvailable)
    return nullptr;
  return ChooseVisualForRenderingContext(display, screen, CreateOptions(), 32, StencilBits(), 0, 0);
}

// A missing device context throws the platform's last error. The rendering context is made only
// when OpenGL loaded, so a viewer without OpenGL still gets a DC and can stay on top.
void TGLStageViewer::Created(_XDisplay *display, unsigned long window) {
  m_DC = CreateWindowDC(display, window);
  if (m_DC == HDC{})
    throw LastGLPlatformError();
  if (m_OpenGLAvailable)
    CreateContext();
  m_InvalidatePending = false;
  if (m_DisplayOptions.WindowAttributes().Contains(TWindowAttribute::woStayOnTop))
    m_Window->StayOnTop();
}

// The viewer leaves its scene and releases the window's context and DC before m_DC is replaced.
// m_OwnsOffscreenDC and the off-screen size are set before CreateContext, so Width() and Height()
// give the off-screen size for the viewport, and SetClearColor sees the alpha format.
void TGLStageViewer::AttachOffscreen(int width, int height, TOffscreenFormat format) {
  if (!m_OpenGLAvailable)
    throw EOpenGLError("the OpenGL libraries cannot be loaded");
  LeaveScene();
  ReleaseContext();
  m_DC = CreateOffscreenDC(width, height, format.Alpha);
  if (m_DC == HDC{})
    throw LastGLPlatformError();
  m_OwnsOffscreenDC = true;
  m_OffscreenWidth = width;
  m_OffscreenHeight = height;
  m_OffscreenFormat = format;
  CreateContext();
  m_InvalidatePending = false;
  std::string failure;
  WithContext([&] {
    // The limit is never taken below 1, so a driver that reports 0 still counts as one sample.
    m_MaxOffscreenSamples = std::max(1, TMultisampleFramebuffer::MaxSamples());
    // For example, Samples 8 with a limit of 4 gives 4 when SamplesAtMost is set, but stays 8
    // otherwise and then fails below. Samples of 0 or 1 make no multisampled framebuffer at all.
    const int samples = format.SamplesAtMost ? std::min(format.Samples, m_MaxOffscreenSamples) : format.Samples;
    if (samples <= 1)
      return;
    if (samples > m_MaxOffscreenSamples)
      failure = "OpenGL draws off-screen with at most " + std::to_string(m_MaxOffscreenSamples) +
                " samples a pixel here, not " + std::to_string(samples);
    else if (!m_Multisample.Create(width, height, samples, m_StencilTest))
      failure = "OpenGL cannot make a multisampled framebuffer of " + std::to_string(width) + "x" +
                std::to_string(height) + " with " + std::to_string(samples) + " samples";
  });
  // The message is only collected inside the lambda and thrown after WithContext returns. When it
  // throws, the off-screen DC and context stay attached.
  if (!failure.empty())
    throw EOpenGLError(failure);
}

void TGLStageViewer::ReadOffscreenPixels(std::vector<std::uint8_t> &rgba) {
  // Both an owned off-screen DC and a live context are required, so a window-backed viewer always
  // throws here.
  if (!m_OwnsOffscreenDC || m_RenderingContext == HGLRC{})
    throw EOpenGLError("the viewer has no off-screen surface to read");
  // The size is four bytes per pixel, multiplied in size_t so that large surfaces do not overflow
  // int.
  rgba.resize(static_cast<std::size_t>(m_OffscreenWidth) * static_cast<std::size_t>(m_OffscreenHeight) * 4);
  WithContext([&] {
    // With a multisampled framebuffer the pixels are read from it, and it is bound for drawing
    // again afterwards so later frames still go into it.
    if (m_Multisample.Created())
      m_Multisample.BindForReading();
    // A pack alignment of 1 keeps each row at exactly width*4 bytes with no padding, which matches
    // the vector's size.
    GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GL.glReadPixels(0, 0, m_OffscreenWidth, m_OffscreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (m_Multisample.Created())
      m_Multisample.BindForDrawing();
  });
}

// OpenGL's rows come bottom-up as RGBA and are written top-down as 24-bit pixels, and the alpha
// byte is dropped. For example, with height 3, picture row 0 takes source row 2.
void TGLStageViewer::ReadOffscreenPicture(TBitmap &picture) {
  std::vector<std::uint8_t> rgba;
  ReadOffscreenPixels(rgba);
  const int width = m_OffscreenWidth;
  const int height = m_OffscreenHeight;
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(width, height);
  for (int row = 0; row < height; ++row) {
    // The picture's first row is the top one, its pixels blue, green, red.
    const std::uint8_t *source = rgba.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
    std::uint8_t *target = picture.ScanLine(row);
    for (int x = 0; x < width; ++x) {
      // The bytes go in reverse order (source 2, 1, 0). Source byte 4x+3, the alpha, is never
      // copied.
      target[3 * x] = source[4 * x + 2];
      target[3 * x + 1] = source[4 * x + 1];
      target[3 * x + 2] = source[4 * x];
    }
  }
}

// Of the context options, only double buffering maps onto a create option.
TContextCreateOptions TGLStageViewer::CreateOptions() const {
  TContextCreateOptions options;
  if (m_ContextOptions.Contains(TContextOption::roDoubleBuffer))
    options.Include(TContextCreateOption::ccDoubleBuffer);
  return options;
}

// m_Rendering is held by a scoped flag for the whole creation.
void TGLStageViewer::CreateContext() {
  TScopedFlag rendering(m_Rendering);
  m_RenderingContext = MakeRenderingContext(m_DC, CreateOptions(), 32, StencilBits(), 0, 0, 0);
  // A failed context creation throws an assertion failure rather than the platform's error.
  if (m_RenderingContext == HGLRC{})
    throw AssertionFailure("Assertion failure", "GLStage", 4736);
  // The context is current from here until Close, so the version check, the limit queries and all
  // state setup apply to this context.
  TContextActivation activation(m_DC, m_RenderingContext);
  if (!GLVersion11)
    throw EOpenGLError("Need at least OpenGL version 1.1");
  m_BuffersToClear = m_StencilTest
                         ? TBuffersToClear{TBufferToClear::btColor, TBufferToClear::btDepth, TBufferToClear::btStencil}
                         : TBuffersToClear{TBufferToClear::btColor, TBufferToClear::btDepth};
  m_ViewPort[0] = m_ViewPort[1] = 0;
  m_ViewPort[2] = Width();
  // Only the height is kept at 1 or more, so a zero-height surface still gets a valid viewport.
  // The width is passed as is.
  m_ViewPort[3] = std::max(Height(), 1);
  GL.glViewport(0, 0, m_ViewPort[2], m_ViewPort[3]);
  m_MaxLights = QueryLimit(2);
  m_DoubleBuffered = QueryLimit(22) > 0;
  SetupFixedState();
  m_FogEnvironment.ContextCreated();
  // The clear color is set on each creation because a new context starts without it.
  SetClearColor();
  activation.Close();
}

void TGLStageViewer::SetClearColor() {
  // An off-screen surface with alpha clears to transparent black, so the read-back pixels carry
  // coverage. Every other surface clears to the background color with alpha 1.
  if (m_OwnsOffscreenDC && m_OffscreenFormat.Alpha) {
    GL.glClearColor(0, 0, 0, 0);
    return;
  }
  const TVector4 clear = SystemColorToVector(m_BackgroundColor, 1);
  GL.glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

// Dithering is on only when the channel bits sum below 24. For example, 5+6+5+0 = 16 turns it on,
// while 8+8+8+8 = 32 turns it off.
void TGLStageViewer::SetupFixedState() {
  GLint red = 0, green = 0, blue = 0, alpha = 0;
  GL.glGetIntegerv(GL_RED_BITS, &red);
  GL.glGetIntegerv(GL_GREEN_BITS, &green);
  GL.glGetIntegerv(GL_BLUE_BITS, &blue);
  GL.glGetIntegerv(GL_ALPHA_BITS, &alpha);
  const int bits = red + green + blue + alpha;
  GL.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m_ContextOptions.Contains(TContextOption::roTwoSideLighting) ? 1 : 0);
  GL.glEnable(GL_NORMALIZE);
  // m_RenderStates starts with normalize alone and gains each state that set enables, so it lists
  // exactly what was enabled here. Disabled states are left out.
  m_RenderStates = TRenderStates{TRenderState::rsNormalize};
  auto set = [&](bool on, TRenderState state, GLenum capability) {
    if (on) {
      m_RenderStates.Include(state);
      GL.glEnable(capability);
    } else {
      GL.glDisable(capability);
    }
  };
  set(m_DepthTest, TRenderState::rsDepthTest, GL_DEPTH_TEST);
  set(m_FaceCulling, TRenderState::rsCullFace, GL_CULL_FACE);
  set(m_Lighting, TRenderState::rsLighting, GL_LIGHTING);
  set(m_FogEnable, TRenderState::rsFog, GL_FOG);
  set(bits < 24, TRenderState::rsDither, GL_DITHER);
  // With GL_LEQUAL, a fragment at the same depth as one already drawn still passes.
  GL.glDepthFunc(GL_LEQUAL);
  GL.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Follows the same order as AttachOffscreen: leave the scene, then release the context.
void TGLStageViewer::Destroying() {
  LeaveScene();
  ReleaseContext();
}

// The multisampled framebuffer is deleted while its context still exists, before
// DestroyRenderingContext. m_OwnsOffscreenDC is cleared together with the DC, so Width() and
// Height() fall back to the window.
void TGLStageViewer::ReleaseContext() {
  if (m_Multisample.Created())
    WithContext([&] { m_Multisample.Delete(); });
  if (m_RenderingContext != HGLRC{}) {
    DestroyRenderingContext(m_RenderingContext);
    m_RenderingContext = HGLRC{};
  }
  if (m_DC != HDC{}) {
    ReleaseDC(m_DC);
    m_DC = HDC{};
    m_OwnsOffscreenDC = false;
  }
}

void TGLStageViewer::LeaveScene() {
  if (m_Scene)
    m_Scene->RemoveViewer(*this);
}

// The height is clamped as in CreateContext. m_ViewPort and glViewport are updated together with
// the context current.
void TGLStageViewer::Resized(int width, int height) {
  WithContext([&] {
    m_ViewPort[2] = width;
    m_ViewPort[3] = std::max(height, 1);
    GL.glViewport(0, 0, m_ViewPort[2], m_ViewPort[3]);
  });
}

// While an off-screen DC is owned, its stored size takes precedence over the window's.
int TGLStageViewer::Width() const { return m_OwnsOffscreenDC ? m_OffscreenWidth : m_Window->Width(); }

int TGLStageViewer::Height() const { return m_OwnsOffscreenDC ? m_OffscreenHeight : m_Window->Height(); }

void TGLStageViewer::SetBounds(int left, int top, int width, int height) {
  m_Window->SetBounds(left, top, width, height);
}

// The flag is stored for HandleNeeded, which makes a handle only while it is true.
void TGLStageViewer::SetVisible(bool visible) {
  m_Visible = visible;
  m_Window->SetVisible(visible);
}

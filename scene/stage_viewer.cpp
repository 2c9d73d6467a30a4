#include "scene/stage_viewer.h"

#include "components/properties.h"
#include "display/video_modes.h"
#include "geometry/engine_warnings.h"
#include "geometry/gl_state_cache.h"
#include "materials/color.h"
#include "opengl/entry_points.h"
#include "opengl/implementation_flags.h"
#include "opengl/opengl_error.h"
#include "opengl/opengl_library.h"
#include "opengl/xopengl.h"
#include "pictures/bitmap.h"
#include "platform/exception.h"
#include "platform/gl_context.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/stage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kDefaultPixelsPerInch = 96;

// Deactivates on every way out of a scope.
struct TActivation {
  TActivation(HDC dc, HGLRC rc) { ActivateRenderingContext(dc, rc); }
  ~TActivation() { DeactivateRenderingContext(); }
  TActivation(const TActivation &) = delete;
  TActivation &operator=(const TActivation &) = delete;
};

} // namespace

TGLStageViewer::TGLStageViewer(TComponent *owner)
    : TComponent(owner), m_Window(MakeViewerWindow(*this, owner)), m_OpenGLAvailable(EnsureOpenGLLoaded()),
      m_DisplayOptions(this), m_FogEnvironment(this) {
  // Texture coordinates go to the plain entry points unless something routed them already.
  if (TexCoordRoutingMode() == 0)
    RouteTexCoordsPlain();
  m_Window->SetBounds(0, 0, 100, 100);
  // Said once a process: every viewer after the first is plain for the same reason.
  static bool reported = false;
  if (!m_OpenGLAvailable && !std::exchange(reported, true))
    EngineWarning("no OpenGL, the viewer stays a plain window: " + OpenGLLoadError());
}

TGLStageViewer::~TGLStageViewer() {
  SetState(TComponentStateFlag::csDestroying, true);
  LeaveScene();
  SetCamera(nullptr);
  m_Window.reset();
  ReleaseContext();
}

template <class Work> void TGLStageViewer::WithContext(Work &&work) {
  if (m_RenderingContext == HGLRC{} || m_DC == HDC{})
    return;
  TActivation activation(m_DC, m_RenderingContext);
  work();
}

// ---- component --------------------------------------------------------------------------

void TGLStageViewer::Loaded() {
  TComponent::Loaded();
  ApplyDisplayOptions();
  HandleNeeded();
}

void TGLStageViewer::ApplyDisplayOptions() {
  if (m_DisplayOptions.WindowAttributes().Contains(TWindowAttribute::woDesktop))
    m_Window->SetDesktop(true);
  const TResolution resolution = m_DisplayOptions.ScreenResolution();
  if (!m_DisplayOptions.FullScreen()) {
    if (resolution != 0)
      EnterVideoMode(resolution);
    return;
  }
  switch (m_DisplayOptions.WindowFitting()) {
  case TWindowFitting::wfFitWindowToScreen:
    if (resolution != 0)
      EnterVideoMode(resolution);
    break;
  case TWindowFitting::wfFitScreenToWindow:
    EnterVideoMode(FindVideoMode(Width(), Height(), VideoModes()[0].BitsPerPixel));
    break;
  case TWindowFitting::wfDefault: break;
  }
  // Shown maximized within its parent: the whole client area, following its size.
  m_Window->FillParent();
}

void TGLStageViewer::Notification(TComponent *component, TOperation operation) {
  if (operation == TOperation::opRemove && component == m_Camera)
    SetCamera(nullptr);
  TComponent::Notification(component, operation);
}

void TGLStageViewer::PublishProperties(TPropertyPublisher &publisher) {
  TComponent::PublishProperties(publisher);
  using T = TGLStageViewer;
  publisher.Property("Left", this, &T::Left, &T::SetLeft);
  publisher.Property("Top", this, &T::Top, &T::SetTop);
  publisher.Property("Width", this, &T::Width, &T::SetWidth);
  publisher.Property("Height", this, &T::Height, &T::SetHeight);
  publisher.Object("FogEnvironment", m_FogEnvironment);
  publisher.Property("BackgroundColor", this, &T::BackgroundColor, &T::SetBackgroundColor).Default(clBtnFace);
  publisher.Property("Camera", this, &T::Camera, &T::SetCamera);
  publisher.Property("ContextOptions", this, &T::ContextOptions, &T::SetContextOptions)
      .Default(TContextOptions{TContextOption::roDoubleBuffer, TContextOption::roRenderToWindow});
  publisher.Property("DepthTest", this, &T::DepthTest, &T::SetDepthTest).Default(true);
  publisher.Property("StencilTest", this, &T::StencilTest, &T::SetStencilTest).Default(false);
  publisher.Object("DisplayOptions", m_DisplayOptions);
  publisher.Property("FaceCulling", this, &T::FaceCulling, &T::SetFaceCulling).Default(true);
  publisher.Property("FogEnable", this, &T::FogEnable, &T::SetFogEnable).Default(false);
  publisher.Property("Lighting", this, &T::Lighting, &T::SetLighting).Default(true);
  publisher.Property("Monitor", this, &T::Monitor, &T::SetMonitor).Default(false);
  publisher.Property("Visible", this, &T::Visible, &T::SetVisible).Default(true);
}

// ---- window -----------------------------------------------------------------------------

void TGLStageViewer::HandleNeeded() {
  if (m_Visible)
    m_Window->HandleNeeded();
}

void TGLStageViewer::Recreate() {
  if (!m_Window->HandleAllocated())
    return;
  m_Window->DestroyHandle();
  m_Window->HandleNeeded();
}

void TGLStageViewer::Invalidate() {
  if (m_InvalidatePending)
    return;
  m_Window->Invalidate();
  m_InvalidatePending = true;
}

void *TGLStageViewer::ChooseVisual(_XDisplay *display, int screen) {
  if (!m_OpenGLAvailable)
    return nullptr;
  return ChooseVisualForRenderingContext(display, screen, CreateOptions(), 32, StencilBits(), 0, 0);
}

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
    m_MaxOffscreenSamples = std::max(1, TMultisampleFramebuffer::MaxSamples());
    if (format.Samples <= 1)
      return;
    if (format.Samples > m_MaxOffscreenSamples)
      failure = "OpenGL draws off-screen with at most " + std::to_string(m_MaxOffscreenSamples) +
                " samples a pixel here, not " + std::to_string(format.Samples);
    else if (!m_Multisample.Create(width, height, format.Samples))
      failure = "OpenGL cannot make a multisampled framebuffer of " + std::to_string(width) + "x" +
                std::to_string(height) + " with " + std::to_string(format.Samples) + " samples";
  });
  if (!failure.empty())
    throw EOpenGLError(failure);
}

void TGLStageViewer::ReadOffscreenPixels(std::vector<std::uint8_t> &rgba) {
  if (!m_OwnsOffscreenDC || m_RenderingContext == HGLRC{})
    throw EOpenGLError("the viewer has no off-screen surface to read");
  rgba.resize(static_cast<std::size_t>(m_OffscreenWidth) * static_cast<std::size_t>(m_OffscreenHeight) * 4);
  WithContext([&] {
    if (m_Multisample.Created())
      m_Multisample.BindForReading();
    GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GL.glReadPixels(0, 0, m_OffscreenWidth, m_OffscreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (m_Multisample.Created())
      m_Multisample.BindForDrawing();
  });
}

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
      target[3 * x] = source[4 * x + 2];
      target[3 * x + 1] = source[4 * x + 1];
      target[3 * x + 2] = source[4 * x];
    }
  }
}

TContextCreateOptions TGLStageViewer::CreateOptions() const {
  TContextCreateOptions options;
  if (m_ContextOptions.Contains(TContextOption::roDoubleBuffer))
    options.Include(TContextCreateOption::ccDoubleBuffer);
  return options;
}

void TGLStageViewer::CreateContext() {
  m_Rendering = true;
  struct TDone {
    bool &rendering;
    ~TDone() { rendering = false; }
  } done{m_Rendering};
  m_RenderingContext = MakeRenderingContext(m_DC, CreateOptions(), 32, StencilBits(), 0, 0, 0);
  if (m_RenderingContext == HGLRC{})
    throw AssertionFailure("Assertion failure", "GLStage", 4736);
  TActivation activation(m_DC, m_RenderingContext);
  if (!GLVersion11)
    throw EOpenGLError("Need at least OpenGL version 1.1");
  m_BuffersToClear = m_StencilTest
                         ? TBuffersToClear{TBufferToClear::btColor, TBufferToClear::btDepth, TBufferToClear::btStencil}
                         : TBuffersToClear{TBufferToClear::btColor, TBufferToClear::btDepth};
  m_ViewPort[0] = m_ViewPort[1] = 0;
  m_ViewPort[2] = Width();
  m_ViewPort[3] = std::max(Height(), 1);
  GL.glViewport(0, 0, m_ViewPort[2], m_ViewPort[3]);
  m_MaxLights = QueryLimit(2);
  m_DoubleBuffered = QueryLimit(22) > 0;
  SetupFixedState();
  m_FogEnvironment.ContextCreated();
  SetClearColor();
}

void TGLStageViewer::SetClearColor() {
  if (m_OwnsOffscreenDC && m_OffscreenFormat.Alpha) {
    GL.glClearColor(0, 0, 0, 0);
    return;
  }
  const TVector4 clear = SystemColorToVector(m_BackgroundColor, 1);
  GL.glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

void TGLStageViewer::SetupFixedState() {
  GLint red = 0, green = 0, blue = 0, alpha = 0;
  GL.glGetIntegerv(GL_RED_BITS, &red);
  GL.glGetIntegerv(GL_GREEN_BITS, &green);
  GL.glGetIntegerv(GL_BLUE_BITS, &blue);
  GL.glGetIntegerv(GL_ALPHA_BITS, &alpha);
  const int bits = red + green + blue + alpha;
  GL.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m_ContextOptions.Contains(TContextOption::roTwoSideLighting) ? 1 : 0);
  GL.glEnable(GL_NORMALIZE);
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
  GL.glDepthFunc(GL_LEQUAL);
  GL.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void TGLStageViewer::Destroying() {
  LeaveScene();
  ReleaseContext();
}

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

void TGLStageViewer::Resized(int width, int height) {
  WithContext([&] {
    m_ViewPort[2] = width;
    m_ViewPort[3] = std::max(height, 1);
    GL.glViewport(0, 0, m_ViewPort[2], m_ViewPort[3]);
  });
}

int TGLStageViewer::Width() const { return m_OwnsOffscreenDC ? m_OffscreenWidth : m_Window->Width(); }

int TGLStageViewer::Height() const { return m_OwnsOffscreenDC ? m_OffscreenHeight : m_Window->Height(); }

void TGLStageViewer::SetBounds(int left, int top, int width, int height) {
  m_Window->SetBounds(left, top, width, height);
}

void TGLStageViewer::SetVisible(bool visible) {
  m_Visible = visible;
  m_Window->SetVisible(visible);
}

// ---- frames -----------------------------------------------------------------------------

void TGLStageViewer::Paint() {
  m_InvalidatePending = false;
  if (m_OpenGLAvailable)
    PaintFrame();
}

void TGLStageViewer::PaintFrame() {
  if (!m_Visible || m_Rendering || m_RenderingContext == HGLRC{})
    return;
  TGLStage *scene = m_Camera ? m_Camera->Scene() : nullptr;
  if (scene != m_Scene)
    LeaveScene();
  if (scene)
    scene->AddViewer(*this);
  {
    TActivation activation(m_DC, m_RenderingContext);
    m_Rendering = true;
    struct TDone {
      bool &rendering;
      ~TDone() { rendering = false; }
    } done{m_Rendering};
    const auto start = std::chrono::steady_clock::now();
    ClearBuffers();
    RenderScene(m_ViewPort, m_OwnsOffscreenDC ? kDefaultPixelsPerInch : m_Window->PixelsPerInch());
    GL.glFlush();
    if (m_DoubleBuffered)
      SwapBuffers(m_DC);
    if (m_Monitor) {
      ++m_FrameCount;
      if (m_FrameCount > 1) {
        const auto spent = std::chrono::steady_clock::now() - start;
        // The first frame was not timed: the second counts for both.
        m_MonitorTicks += m_FrameCount == 2 ? 2 * spent : spent;
        if (m_MonitorTicks.count() > 0)
          m_MeasuredFrameRate =
              static_cast<float>(m_FrameCount / std::chrono::duration<double>(m_MonitorTicks).count());
      }
    }
  }
  if (AfterRender)
    AfterRender(this);
}

void TGLStageViewer::RenderScene(const int (&viewport)[4], int dpi) {
  if (!m_Camera || !m_Camera->Scene())
    return;
  TGLStage &scene = *m_Camera->Scene();
  PrepareProjection(viewport, dpi);
  if (BeforeRender)
    BeforeRender(this);
  scene.SetupLights(m_MaxLights);
  // The render states follow, so that a material that ignores fog suspends and restores
  // what this frame really has.
  if (m_FogEnable) {
    GL.glEnable(GL_FOG);
    m_RenderStates.Include(TRenderState::rsFog);
    m_FogEnvironment.Apply();
  } else {
    GL.glDisable(GL_FOG);
    m_RenderStates.Exclude(TRenderState::rsFog);
  }
  scene.RenderPass(*this, Width(), Height());
  if (PostRender)
    PostRender(this);
}

void TGLStageViewer::PrepareProjection(const int (&viewport)[4], int dpi) {
  GL.glMatrixMode(GL_PROJECTION);
  GL.glLoadIdentity();
  m_Camera->ApplyProjection(viewport, Width(), Height(), dpi);
  GL.glMatrixMode(GL_MODELVIEW);
  GL.glLoadIdentity();
  m_Camera->Scene()->SetupCamera(*m_Camera);
  m_EyeWorldPosition = m_Camera->WorldPosition();
}

void TGLStageViewer::ClearBuffers() {
  GLbitfield bits = 0;
  if (m_BuffersToClear.Contains(TBufferToClear::btColor))
    bits |= GL_COLOR_BUFFER_BIT;
  if (m_BuffersToClear.Contains(TBufferToClear::btDepth))
    bits |= GL_DEPTH_BUFFER_BIT;
  if (m_BuffersToClear.Contains(TBufferToClear::btStencil))
    bits |= GL_STENCIL_BUFFER_BIT;
  if (m_BuffersToClear.Contains(TBufferToClear::btAccumulation))
    bits |= GL_ACCUM_BUFFER_BIT;
  if (bits != 0)
    GL.glClear(bits);
}

int TGLStageViewer::QueryLimit(int kind) {
  static constexpr GLenum limits[LimitCount] = {GL_MAX_CLIP_PLANES,
                                                GL_MAX_EVAL_ORDER,
                                                GL_MAX_LIGHTS,
                                                GL_MAX_LIST_NESTING,
                                                GL_MAX_MODELVIEW_STACK_DEPTH,
                                                GL_MAX_NAME_STACK_DEPTH,
                                                GL_MAX_PIXEL_MAP_TABLE,
                                                GL_MAX_PROJECTION_STACK_DEPTH,
                                                GL_MAX_TEXTURE_SIZE,
                                                GL_MAX_TEXTURE_STACK_DEPTH,
                                                GL_MAX_VIEWPORT_DIMS,
                                                GL_ACCUM_ALPHA_BITS,
                                                GL_ACCUM_BLUE_BITS,
                                                GL_ACCUM_GREEN_BITS,
                                                GL_ACCUM_RED_BITS,
                                                GL_ALPHA_BITS,
                                                GL_AUX_BUFFERS,
                                                GL_BLUE_BITS,
                                                GL_GREEN_BITS,
                                                GL_RED_BITS,
                                                GL_INDEX_BITS,
                                                GL_STEREO,
                                                GL_DOUBLEBUFFER,
                                                GL_SUBPIXEL_BITS,
                                                GL_DEPTH_BITS,
                                                GL_STENCIL_BITS};
  if (kind < 0 || kind >= LimitCount)
    return 0;
  if (kind == 10) {
    GLdouble dims[2] = {0, 0};
    GL.glGetDoublev(GL_MAX_VIEWPORT_DIMS, dims);
    return static_cast<int>(std::lround(std::max(dims[0], dims[1])));
  }
  GLint value = 0;
  GL.glGetIntegerv(limits[kind], &value);
  return value;
}

// ---- property writers -------------------------------------------------------------------

void TGLStageViewer::SetBackgroundColor(TColor color) {
  if (color == m_BackgroundColor)
    return;
  m_BackgroundColor = color;
  if (IsLoading())
    return;
  // Without a context yet, the colour is set when the context is made.
  WithContext([&] { SetClearColor(); });
  Invalidate();
}

void TGLStageViewer::SetCamera(TGLCamera *camera) {
  if (camera == m_Camera)
    return;
  if (m_Camera) {
    LeaveScene();
    RemoveFreeNotification(m_Camera);
    m_Camera = nullptr;
  }
  if (camera && camera->Scene()) {
    m_Camera = camera;
    FreeNotification(m_Camera);
    m_Camera->MarkTransformChanged();
    if (!IsLoading() && !HasState(TComponentStateFlag::csDestroying))
      Recreate();
  }
  if (!HasState(TComponentStateFlag::csDestroying))
    Invalidate();
}

void TGLStageViewer::SetContextOptions(TContextOptions options) {
  m_ContextOptions = options;
  Invalidate();
}

void TGLStageViewer::SetDepthTest(bool on) {
  m_DepthTest = on;
  Invalidate();
}

void TGLStageViewer::SetFaceCulling(bool on) {
  m_FaceCulling = on;
  Invalidate();
}

void TGLStageViewer::SetLighting(bool on) {
  m_Lighting = on;
  Invalidate();
}

void TGLStageViewer::SetFogEnable(bool on) {
  m_FogEnable = on;
  Invalidate();
}

void TGLStageViewer::SetStencilTest(bool on) {
  if (on == m_StencilTest)
    return;
  m_StencilTest = on;
  Recreate();
}

void TGLStageViewer::SetFogEnvironment(const TGLFogEnvironment &fog) {
  m_FogEnvironment.Assign(&fog);
  m_FogEnvironment.ReportChange(&m_FogEnvironment);
  Invalidate();
}

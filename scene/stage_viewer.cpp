/*
 * Runs a viewer's life. The constructor makes its window and loads OpenGL, and Loaded applies
 * display options and asks for the window. Each paint draws one frame through PaintFrame,
 * RenderScene, PrepareProjection and the scene's RenderPass. At each paint the viewer leaves a
 * scene its camera no longer belongs to and registers with the camera's current one. Property
 * writers either repaint or, for the camera and the stencil test, recreate the window and context.
 * Work that needs the context outside a frame goes through WithContext, which skips it when no
 * context exists yet.
 */
#include "scene/stage_viewer.h"

#include "components/properties.h"
#include "components/scoped_flag.h"
#include "components/store_and_report.h"
#include "display/video_modes.h"
#include "geometry/engine_warnings.h"
#include "geometry/gl_state_cache.h"
#include "materials/color.h"
#include "opengl/entry_points.h"
#include "opengl/implementation_flags.h"
#include "opengl/opengl_error.h"
#include "opengl/opengl_library.h"
#include "opengl/texture_coordinate_routing.h"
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
  // std::exchange returns false only the first time, so only the first viewer without OpenGL
  // warns.
  if (!m_OpenGLAvailable && !std::exchange(reported, true))
    EngineWarning("no OpenGL, the viewer stays a plain window: " + OpenGLLoadError());
}

TGLStageViewer::~TGLStageViewer() {
  // Set first, so SetCamera below neither recreates the window nor invalidates.
  SetState(TComponentStateFlag::csDestroying, true);
  // Leaves the scene before dropping the camera, so the scene stops listing this viewer.
  LeaveScene();
  SetCamera(nullptr);
  m_Window.reset();
  ReleaseContext();
}

// ---- component --------------------------------------------------------------------------

void TGLStageViewer::Loaded() {
  TComponent::Loaded();
  // Display options are applied before the window is made, so a changed video mode is in place
  // when it appears.
  ApplyDisplayOptions();
  HandleNeeded();
}

void TGLStageViewer::ApplyDisplayOptions() {
  if (m_DisplayOptions.WindowAttributes().Contains(TWindowAttribute::woDesktop))
    m_Window->SetDesktop(true);
  const TResolution resolution = m_DisplayOptions.ScreenResolution();
  // Windowed: only a set resolution changes the video mode, and the window keeps its bounds.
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
    // Picks the mode that matches the viewer's size, with the bit depth of the first listed mode.
    EnterVideoMode(FindVideoMode(Width(), Height(), VideoModes()[0].BitsPerPixel));
    break;
  case TWindowFitting::wfDefault: break;
  }
  // Shown maximized within its parent: the whole client area, following its size.
  m_Window->FillParent();
}

void TGLStageViewer::Notification(TComponent *component, TOperation operation) {
  // The camera is going, so the viewer drops it before the pointer dangles.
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

// ---- frames -----------------------------------------------------------------------------

void TGLStageViewer::Paint() {
  // Cleared even without OpenGL, so a plain window does not keep a paint pending.
  m_InvalidatePending = false;
  if (m_OpenGLAvailable)
    PaintFrame();
}

void TGLStageViewer::PaintFrame() {
  // m_Rendering stops a paint requested from inside a frame, for example from a render event, from
  // drawing into that frame.
  if (!m_Visible || m_Rendering || m_RenderingContext == HGLRC{})
    return;
  TGLStage *scene = m_Camera ? m_Camera->Scene() : nullptr;
  // A camera moved to another scene, or gone, takes the viewer out of its old scene; AddViewer
  // ignores a viewer already listed.
  if (scene != m_Scene)
    LeaveScene();
  if (scene)
    scene->AddViewer(*this);
  {
    TContextActivation activation(m_DC, m_RenderingContext);
    TScopedFlag rendering(m_Rendering);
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
    // The context is released before AfterRender runs.
    activation.Close();
  }
  if (AfterRender)
    AfterRender(this);
}

void TGLStageViewer::RenderScene(const int (&viewport)[4], int dpi) {
  // Warns once, and returns after the clear; PaintFrame still flushes and swaps, so the background
  // shows.
  if (!m_Camera || !m_Camera->Scene()) {
    m_NothingToView.Warn(WarningSubject(*this) + (m_Camera ? ": its camera is in no scene" : ": it has no camera") +
                         ", so it draws only its background");
    return;
  }
  TGLStage &scene = *m_Camera->Scene();
  PrepareProjection(viewport, dpi);
  if (BeforeRender)
    BeforeRender(this);
  // Lights come after the camera set-up in PrepareProjection, so their positions are taken in view
  // space.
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
  // Kept for RenderPass, which uses it as the eye position and clipping origin.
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
  // With no buffer selected, glClear is not called.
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
  // Entry 10 of the table, GL_MAX_VIEWPORT_DIMS, returns a width and a height. The larger one is
  // returned, so 16384 and 8192 give 16384.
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
  // While loading, only the value is stored.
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
    // The old camera is dropped fully before the new one is looked at, so a refused camera leaves
    // none.
    m_Camera = nullptr;
  }
  // A camera in no scene is refused and m_Camera stays empty; PaintFrame then draws only the
  // background.
  if (camera && camera->Scene()) {
    m_Camera = camera;
    FreeNotification(m_Camera);
    // Marks the new camera's transform changed, so its view is recomputed for the next frame.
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
  // Only a repaint follows; these switches need no new context.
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
  // Unlike the other switches, this one goes through Recreate, a new window and context;
  // StencilBits turns it into 8 or 0 bits.
  StoreAndReport(m_StencilTest, on, [this] { Recreate(); });
}

void TGLStageViewer::SetFogEnvironment(const TGLFogEnvironment &fog) {
  m_FogEnvironment.Assign(&fog);
  // Reports the change on the viewer's own copy, then repaints.
  m_FogEnvironment.ReportChange(&m_FogEnvironment);
  Invalidate();
}

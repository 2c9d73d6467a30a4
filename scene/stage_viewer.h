// The viewer: the control that shows a scene through its camera. It owns the OpenGL rendering
// context of its window, sets the context's fixed state, and draws one frame per paint.
//
// A change anywhere in the scene invalidates the viewer; invalidations merge until the next
// paint, which draws one frame: clear, projection, camera, lights, fog, the scene's pass,
// flush, swap. Nothing renders between paints. The viewer owns its window (a child window of
// the form that owns the viewer), its context, its display options and fog settings; the
// camera is a reference forgotten through free notification.
//
// Besides its window the viewer can draw into an off-screen surface of a given size
// (AttachOffscreen), with the same context set-up and frames, for pictures made without a
// display.
#pragma once

#include "components/component.h"
#include "components/notify_event.h"
#include "components/set.h"
#include "components/system_colors.h"
#include "display/display_options.h"
#include "geometry/engine_warnings.h"
#include "geometry/render_state.h"
#include "geometry/vector_types.h"
#include "opengl/rendering_context.h"
#include "platform/multisample_framebuffer.h"
#include "platform/viewer_window.h"
#include "scene/fog_environment.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TBitmap;
class TGLCamera;
class TGLObjectEffect;
class TGLStage;

enum class TContextOption : std::uint8_t { roDoubleBuffer, roRenderToWindow, roTwoSideLighting };
constexpr auto EnumNames(TContextOption) {
  return MakeEnumNames("roDoubleBuffer", "roRenderToWindow", "roTwoSideLighting");
}
using TContextOptions = TSet<TContextOption>;

enum class TBufferToClear : std::uint8_t { btColor, btDepth, btStencil, btAccumulation };
constexpr auto EnumNames(TBufferToClear) { return MakeEnumNames("btColor", "btDepth", "btStencil", "btAccumulation"); }
using TBuffersToClear = TSet<TBufferToClear>;

// What an off-screen surface draws with beyond colour and depth: samples a pixel for smooth
// edges (0 or 1: one), and an alpha channel for pictures with a transparent background.
// SamplesAtMost takes as many samples as OpenGL offers when that is fewer, instead of failing.
struct TOffscreenFormat {
  int Samples = 0;
  bool Alpha = false;
  bool SamplesAtMost = false;
};

class TGLStageViewer : public TComponent, private TViewerWindowClient {
public:
  // The limits QueryLimit knows, by number.
  static constexpr int LimitCount = 26;

  explicit TGLStageViewer(TComponent *owner);
  ~TGLStageViewer() override;

  void Loaded() override;
  void Notification(TComponent *component, TOperation operation) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  // Asks for a paint; repeated requests before it are one.
  void Invalidate();
  // A new window, and with it a new context; the scene rebuilds its lists at the next paint.
  void Recreate();
  // Makes the window (and the context) now, when its form is shown; otherwise when it is.
  void HandleNeeded();
  // The paint message: takes the pending invalidation and draws a frame now.
  void Paint() override;

  // The frame of a paint, and its parts.
  void PaintFrame();
  void RenderScene(const int (&viewport)[4], int dpi);
  void PrepareProjection(const int (&viewport)[4], int dpi);
  void ClearBuffers();
  // glGetIntegerv of the limit numbered kind (see LimitCount); 0 for an unknown kind. Needs a
  // current context.
  int QueryLimit(int kind);

  // Draws into an off-screen surface of width x height pixels instead of a window: the
  // context is made on it at once. Needs the OpenGL libraries; raises on failure (also for
  // more samples than MaxOffscreenSamples). With samples above 1 the frames are drawn into a
  // multisampled framebuffer and resolved when read. With alpha the background is cleared to
  // transparent black instead of its colour, so that what the scene does not cover is
  // see-through (colours premultiplied by coverage).
  void AttachOffscreen(int width, int height, TOffscreenFormat format = {});
  // The most samples a pixel off-screen drawing can have here (1: none); known once attached.
  int MaxOffscreenSamples() const { return m_MaxOffscreenSamples; }
  // The off-screen surface's last frame: RGBA bytes, rows packed, bottom row first (as OpenGL
  // reads them), into rgba, resized to fit (a caller reading many frames keeps one buffer);
  // or as a 24-bit picture, top row first. Raise EOpenGLError without an off-screen surface.
  void ReadOffscreenPixels(std::vector<std::uint8_t> &rgba);
  void ReadOffscreenPicture(TBitmap &picture);

  HGLRC RenderingContext() const { return m_RenderingContext; }
  HDC DC() const { return m_DC; }
  bool OpenGLAvailable() const { return m_OpenGLAvailable; }
  std::int32_t MaxLights() const { return m_MaxLights; }
  bool DoubleBuffered() const { return m_DoubleBuffered; }
  TRenderStates RenderStates() const { return m_RenderStates; }
  void SetRenderStates(TRenderStates states) { m_RenderStates = states; }
  TBuffersToClear BuffersToClear() const { return m_BuffersToClear; }
  const int (&ViewPort() const)[4] { return m_ViewPort; }
  const TVector4 &EyeWorldPosition() const { return m_EyeWorldPosition; }
  std::vector<TGLObjectEffect *> &AfterEffects() { return m_AfterEffects; }
  bool InvalidatePending() const { return m_InvalidatePending; }
  // The scene this viewer is registered with (its camera's, at the last paint), or none.
  TGLStage *Scene() const { return m_Scene; }
  std::int32_t FrameCount() const { return m_FrameCount; }
  float MeasuredFrameRate() const { return m_MeasuredFrameRate; }

  // Published properties.
  TColor BackgroundColor() const { return m_BackgroundColor; }
  void SetBackgroundColor(TColor color);
  TGLCamera *Camera() const { return m_Camera; }
  void SetCamera(TGLCamera *camera);
  TContextOptions ContextOptions() const { return m_ContextOptions; }
  void SetContextOptions(TContextOptions options);
  bool DepthTest() const { return m_DepthTest; }
  void SetDepthTest(bool on);
  bool FaceCulling() const { return m_FaceCulling; }
  void SetFaceCulling(bool on);
  bool Lighting() const { return m_Lighting; }
  void SetLighting(bool on);
  bool FogEnable() const { return m_FogEnable; }
  void SetFogEnable(bool on);
  bool StencilTest() const { return m_StencilTest; }
  void SetStencilTest(bool on);
  TGLFogEnvironment &FogEnvironment() { return m_FogEnvironment; }
  void SetFogEnvironment(const TGLFogEnvironment &fog);
  TDisplayOptions &DisplayOptions() { return m_DisplayOptions; }
  void SetDisplayOptions(const TDisplayOptions &options) { m_DisplayOptions.Assign(&options); }
  bool Monitor() const { return m_Monitor; }
  void SetMonitor(bool on) { m_Monitor = on; }
  bool Visible() const { return m_Visible; }
  void SetVisible(bool visible);
  int Left() const { return m_Window->Left(); }
  int Top() const { return m_Window->Top(); }
  int Width() const;
  int Height() const;
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  void SetBounds(int left, int top, int width, int height);

  TNotifyEvent BeforeRender;
  TNotifyEvent PostRender;
  TNotifyEvent AfterRender;

private:
  // The scene sets m_Scene as it registers and forgets the viewer.
  friend class TGLStage;

  // The window's messages.
  void *ChooseVisual(_XDisplay *display, int screen) override;
  void Created(_XDisplay *display, unsigned long window) override;
  void Resized(int width, int height) override;
  void Destroying() override;

  // The context made on m_DC with its fixed state.
  void CreateContext();
  void SetupFixedState();
  // The background colour, or transparent black on an off-screen surface with alpha; needs a
  // current context.
  void SetClearColor();
  void ReleaseContext();
  // Runs work with the context current; nothing without a context.
  template <class Work> void WithContext(Work &&work);
  void ApplyDisplayOptions();
  void LeaveScene();
  TContextCreateOptions CreateOptions() const;
  std::int32_t StencilBits() const { return m_StencilTest ? 8 : 0; }
  bool IsLoading() const { return HasState(TComponentStateFlag::csLoading); }

  std::unique_ptr<TViewerWindow> m_Window;
  HGLRC m_RenderingContext{};
  HDC m_DC{};
  // Set when the viewer made m_DC itself (an off-screen surface) and must release it.
  bool m_OwnsOffscreenDC = false;
  int m_OffscreenWidth = 0;
  int m_OffscreenHeight = 0;
  TOffscreenFormat m_OffscreenFormat;
  int m_MaxOffscreenSamples = 1;
  TMultisampleFramebuffer m_Multisample;
  TWarnOnce m_NothingToView;
  bool m_OpenGLAvailable = false;
  std::int32_t m_MaxLights = 0;
  bool m_DoubleBuffered = false;
  bool m_FaceCulling = true;
  bool m_FogEnable = false;
  bool m_Lighting = true;
  bool m_DepthTest = true;
  bool m_StencilTest = false;
  TRenderStates m_RenderStates;
  TColor m_BackgroundColor = clBtnFace;
  std::int32_t m_FrameCount = 0;
  std::chrono::steady_clock::duration m_MonitorTicks{};
  bool m_Rendering = false;
  bool m_Monitor = false;
  float m_MeasuredFrameRate = 0;
  int m_ViewPort[4] = {0, 0, 0, 0};
  TBuffersToClear m_BuffersToClear;
  TDisplayOptions m_DisplayOptions;
  TContextOptions m_ContextOptions{TContextOption::roDoubleBuffer, TContextOption::roRenderToWindow};
  TGLCamera *m_Camera = nullptr;
  // Kept apart from the camera's scene: the camera may leave its scene, or go, while the
  // scene still holds this viewer.
  TGLStage *m_Scene = nullptr;
  TGLFogEnvironment m_FogEnvironment;
  bool m_InvalidatePending = false;
  std::vector<TGLObjectEffect *> m_AfterEffects;
  TVector4 m_EyeWorldPosition{};
  bool m_Visible = true;
};

template <class Work> void TGLStageViewer::WithContext(Work &&work) {
  if (m_RenderingContext == HGLRC{} || m_DC == HDC{})
    return;
  TContextActivation activation(m_DC, m_RenderingContext);
  work();
  activation.Close();
}

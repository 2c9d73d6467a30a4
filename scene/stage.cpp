/*
 * Keeps one scene's shared state and drives its rendering pass. The constructor builds the objects
 * and cameras roots, and the stage destroys both. Viewers register through AddViewer, and the
 * first viewer's context becomes the shared one, used to release display lists. Lights take fixed
 * slots, and a light's slot index becomes its OpenGL light number. Updates nest through
 * BeginUpdate and EndUpdate, and SignalChange stays silent while updating, loading or destroying.
 */
#include "scene/stage.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/gl_state_cache.h"
#include "geometry/vector_math.h"
#include "opengl/entry_points.h"
#include "platform/exception.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/stage_viewer.h"

#include <algorithm>

TGLStage::TGLStage(TComponent *owner) : TGLUpdateAbleComponent(owner) {
  m_ObjectsRoot = CreateComponent<TGLStageRootObject>();
  m_ObjectsRoot->SetName("ObjectRoot");
  // Gives the root and all nodes below it this scene, so their changes reach SignalChange.
  TGLBaseSceneObject::AssignSceneDeep(*m_ObjectsRoot, this);
  m_CamerasRoot = CreateComponent<TGLBaseSceneObject>();
  m_CamerasRoot->SetName("CameraRoot");
  TGLBaseSceneObject::AssignSceneDeep(*m_CamerasRoot, this);
}

TGLStage::~TGLStage() {
  // Set first, so IsUpdating is true and the teardown below invalidates no viewer.
  SetState(TComponentStateFlag::csDestroying, true);
  // Display lists are deleted while the viewers are still listed, because CanReleaseHandles needs
  // the first viewer's window; without one they are only forgotten.
  TGLBaseSceneObject::ReleaseHandlesDeep(*m_ObjectsRoot, !CanReleaseHandles());
  for (TGLStageViewer *viewer : m_Viewers) {
    // Each viewer forgets this scene, so it cannot call back into it after destruction.
    viewer->m_Scene = nullptr;
    RemoveFreeNotification(viewer);
  }
  m_Viewers.clear();
  m_SharedContext = HGLRC{};
  DestroyComponent(m_CamerasRoot);
  DestroyComponent(m_ObjectsRoot);
}

void TGLStage::PublishProperties(TPropertyPublisher &publisher) {
  TGLUpdateAbleComponent::PublishProperties(publisher);
  publisher.Property("ObjectsSorting", this, &TGLStage::ObjectsSorting, &TGLStage::SetObjectsSorting)
      .Default(TGLObjectsSorting::osRenderBlendedLast);
}

void TGLStage::Notification(TComponent *component, TOperation operation) {
  // Told from the component's last destructor, whose class is no longer known: compare pointers.
  if (operation == TOperation::opRemove) {
    for (TGLLightSource *light : m_Lights)
      if (light && static_cast<TComponent *>(light) == component)
        UnregisterLight(*light);
    for (TGLStageViewer *viewer : m_Viewers)
      if (static_cast<TComponent *>(viewer) == component) {
        RemoveViewer(*viewer);
        // RemoveViewer erased the entry, so iterating further would use an invalid iterator.
        break;
      }
  }
  TGLUpdateAbleComponent::Notification(component, operation);
}

// The roots themselves are skipped, since the constructor makes them; only their children are
// streamed.
void TGLStage::GetChildren(const std::function<void(TComponent &)> &proc, TComponent &) {
  for (int i = 0; i < m_ObjectsRoot->ChildCount(); ++i)
    proc(*m_ObjectsRoot->Child(i));
  for (int i = 0; i < m_CamerasRoot->ChildCount(); ++i)
    proc(*m_CamerasRoot->Child(i));
}

void TGLStage::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate raises instead of making the count negative.
  if (m_UpdateCount <= 0)
    throw AssertionFailure("Assertion failure", "GLStage", 4225);
  // Only the outermost EndUpdate repaints: BeginUpdate twice, then EndUpdate twice, signals once.
  if (--m_UpdateCount == 0)
    SignalChange(this);
}

bool TGLStage::IsUpdating() const {
  return m_UpdateCount != 0 || HasState(TComponentStateFlag::csLoading) || HasState(TComponentStateFlag::csDestroying);
}

void TGLStage::SignalChange(TPersistent *) {
  if (IsUpdating())
    return;
  for (TGLStageViewer *viewer : m_Viewers)
    viewer->Invalidate();
}

void TGLStage::SetObjectsSorting(TGLObjectsSorting sorting) {
  StoreAndReport(m_ObjectsSorting, sorting, [this] { SignalChange(this); });
}

void TGLStage::RegisterLight(TGLLightSource &light) {
  // The first empty slot is used: with slots 0 to 2 taken, the light gets slot 3 and GL_LIGHT0 +
  // 3. When all eight are taken, the light is ignored and gets no free notification.
  auto slot = std::find(m_Lights.begin(), m_Lights.end(), nullptr);
  if (slot == m_Lights.end())
    return;
  *slot = &light;
  light.m_LightId = GL_LIGHT0 + static_cast<unsigned>(slot - m_Lights.begin());
  FreeNotification(&light);
}

void TGLStage::UnregisterLight(TGLLightSource &light) {
  auto slot = std::find(m_Lights.begin(), m_Lights.end(), &light);
  if (slot == m_Lights.end())
    return;
  *slot = nullptr;
  RemoveFreeNotification(&light);
}

void TGLStage::AddViewer(TGLStageViewer &viewer) {
  // A viewer already listed is not added twice, so PaintFrame can call this on every paint.
  if (std::find(m_Viewers.begin(), m_Viewers.end(), &viewer) != m_Viewers.end())
    return;
  m_Viewers.push_back(&viewer);
  viewer.m_Scene = this;
  FreeNotification(&viewer);
  // Every context of the process shares lists with the first one at creation, so the new
  // viewer's context already sees this scene's lists.
  if (m_SharedContext == HGLRC{})
    m_SharedContext = m_Viewers.front()->RenderingContext();
}

void TGLStage::RemoveViewer(TGLStageViewer &viewer) {
  auto it = std::find(m_Viewers.begin(), m_Viewers.end(), &viewer);
  if (it == m_Viewers.end())
    return;
  if (m_Viewers.size() == 1) {
    // Passes true, as the destructor does when no context can be made current, because the last
    // context is going.
    TGLBaseSceneObject::ReleaseHandlesDeep(*m_ObjectsRoot, true);
    m_Viewers.clear();
    m_SharedContext = HGLRC{};
  } else {
    m_Viewers.erase(it);
    // The shared context moves to the new first viewer, so ActivateContext keeps working.
    m_SharedContext = m_Viewers.front()->RenderingContext();
  }
  if (m_CurrentViewer == &viewer)
    m_CurrentViewer = nullptr;
  viewer.m_Scene = nullptr;
  RemoveFreeNotification(&viewer);
}

std::optional<TContextActivation> TGLStage::ActivateContext() {
  if (m_Viewers.empty() || m_SharedContext == HGLRC{})
    return std::nullopt;
  const HDC dc = m_Viewers.front()->DC();
  if (dc == HDC{})
    return std::nullopt;
  return std::optional<TContextActivation>(std::in_place, dc, m_SharedContext);
}

bool TGLStage::CanReleaseHandles() const {
  // Either any context is current, or ActivateContext would succeed.
  return ActiveDC() != HDC{} || (!m_Viewers.empty() && m_SharedContext != HGLRC{} && m_Viewers.front()->DC() != HDC{});
}

void TGLStage::SetupCamera(TGLCamera &camera) {
  m_CamerasRoot->ValidateTransforms();
  m_ObjectsRoot->ValidateTransforms();
  camera.ApplyView();
}

void TGLStage::SetupLights(int maxLights) {
  // Saves the camera's modelview matrix, so each light below is positioned from it.
  GL.glPushMatrix();
  // With maxLights 4, only slots 0 to 3 are set, and OpenGL lights 4 to 7 keep whatever state they
  // had.
  const int count = std::min(maxLights, LightSlots);
  for (int i = 0; i < count; ++i) {
    TGLLightSource *light = m_Lights[static_cast<std::size_t>(i)];
    // An empty slot turns its OpenGL light off by slot number.
    if (!light) {
      GL.glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    } else if (!light->Shining()) {
      GL.glDisable(light->LightId());
    } else {
      GL.glEnable(light->LightId());
      // Restores the saved matrix and saves it again, so one light's transform does not carry into
      // the next.
      GL.glPopMatrix();
      GL.glPushMatrix();
      light->SendToOpenGL();
    }
  }
  GL.glPopMatrix();
}

void TGLStage::RenderPass(TGLStageViewer &viewer, int width, int height) {
  // Cached polygon-mode and material state may belong to another viewer's earlier pass, so both
  // caches restart.
  ResetPolygonModeCache();
  ResetMaterialCache();
  // Nodes queue after-effects through rci.AfterEffects while rendering; they run only after the
  // whole tree.
  viewer.AfterEffects().clear();
  m_CurrentViewer = &viewer;
  TRenderContextInfo rci;
  rci.ObjectsSorting = m_ObjectsSorting;
  rci.EyePosition = viewer.EyeWorldPosition();
  if (TGLCamera *camera = viewer.Camera()) {
    rci.EyeDirection = camera->ViewDirection();
    Normalize4(rci.EyeDirection);
    // A w of 0 makes the eye direction a direction, not a point.
    rci.EyeDirection[3] = 0;
    rci.Clipping.ViewRadius = camera->ViewRadius();
    // A near distance of 1 and a depth of view of 100 give a far clipping distance of 101.
    rci.Clipping.FarDistance = camera->NearDistance() + camera->DepthOfView();
  }
  rci.Clipping.Origin = rci.EyePosition;
  rci.Clipping.Axis = rci.EyeDirection;
  rci.ViewWidth = width;
  rci.ViewHeight = height;
  rci.RenderStates = viewer.RenderStates();
  rci.FogDisableCount = 0;
  rci.Viewer = &viewer;
  rci.Camera = viewer.Camera();
  rci.AfterEffects = &viewer.AfterEffects();
  m_ObjectsRoot->Render(rci);
  for (TGLObjectEffect *effect : viewer.AfterEffects())
    effect->Render(&viewer, rci);
  // Keeps the render states the pass changed for this viewer's next frame.
  viewer.SetRenderStates(rci.RenderStates);
}

// The scene: the two roots of its node tree, the eight light slots, the viewers that show it,
// and one rendering pass.
//
// TGLStage owns both roots, and through them every node. Lights and viewers are referred to,
// not owned; each is forgotten through free notification when it goes. Every change inside
// the tree ends in SignalChange, which invalidates each viewer (they merge all invalidations
// until the next paint into one frame).
#pragma once

#include "geometry/update_able.h"
#include "opengl/rendering_context.h"
#include "scene/base_scene_object.h"
#include "scene/custom_scene_object.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TGLCamera;
class TGLLightSource;
class TGLStageViewer;

class TGLStage : public TGLUpdateAbleComponent {
public:
  static constexpr int LightSlots = 8;

  explicit TGLStage(TComponent *owner);
  ~TGLStage() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  void Notification(TComponent *component, TOperation operation) override;
  // Writes the objects root's children, then the cameras root's.
  void GetChildren(const std::function<void(TComponent &)> &proc, TComponent &root) override;

  void BeginUpdate() { ++m_UpdateCount; }
  void EndUpdate();
  bool IsUpdating() const;
  // Invalidates every viewer, unless updating.
  void SignalChange(TPersistent *sender) override;

  TGLStageRootObject &ObjectsRoot() { return *m_ObjectsRoot; }
  TGLBaseSceneObject &CamerasRoot() { return *m_CamerasRoot; }

  TGLObjectsSorting ObjectsSorting() const { return m_ObjectsSorting; }
  void SetObjectsSorting(TGLObjectsSorting sorting);

  // The first empty slot takes the light; with all eight taken nothing happens.
  void RegisterLight(TGLLightSource &light);
  void UnregisterLight(TGLLightSource &light);
  const std::array<TGLLightSource *, LightSlots> &Lights() const { return m_Lights; }

  void AddViewer(TGLStageViewer &viewer);
  // The last viewer leaving takes every display list with it (its context goes).
  void RemoveViewer(TGLStageViewer &viewer);
  const std::vector<TGLStageViewer *> &Viewers() const { return m_Viewers; }
  HGLRC SharedContext() const { return m_SharedContext; }
  TGLStageViewer *CurrentViewer() const { return m_CurrentViewer; }

  // Makes the shared context current on the first viewer's window for as long as the result
  // lives; empty (and nothing made current) without a viewer or a window.
  std::optional<TContextActivation> ActivateContext();
  // A context is current, or the shared one can be made current: display lists can be deleted
  // now. Without one they die with their context and are only forgotten.
  bool CanReleaseHandles() const;

  // Validates both trees, then applies the camera's view to the modelview matrix.
  void SetupCamera(TGLCamera &camera);
  // Sends the registered lights of the first min(maxLights, 8) slots.
  void SetupLights(int maxLights);
  // One pass over the objects into viewer, whose camera has been set up.
  void RenderPass(TGLStageViewer &viewer, int width, int height);

  TGLProgressEvent OnProgress;

private:
  std::int32_t m_UpdateCount = 0;
  TGLStageRootObject *m_ObjectsRoot;
  TGLBaseSceneObject *m_CamerasRoot;
  HGLRC m_SharedContext{};
  std::array<TGLLightSource *, LightSlots> m_Lights{};
  std::vector<TGLStageViewer *> m_Viewers;
  TGLStageViewer *m_CurrentViewer = nullptr;
  TGLObjectsSorting m_ObjectsSorting = TGLObjectsSorting::osRenderBlendedLast;
};

// A node whose geometry is application code: OnRender is called with the pass record while
// the viewer's rendering context is current, inside the node's transform.
//
// By default the event runs every frame (dfImmediate) and the material-state caches are reset
// after it (dfResetCaches), since the event may change any OpenGL state. With UseBuildList the
// event's output is compiled into the node's display list and replayed until the node's
// structure changes (MarkStructureChanged).
#pragma once

#include "scene/stage_object.h"

#include <functional>

using TDirectRenderEvent = std::function<void(TRenderContextInfo &rci)>;

class TDirectOpenGL : public TGLImmaterialSceneObject {
public:
  explicit TDirectOpenGL(TComponent *owner);

  // Copies UseBuildList from another direct-drawing node, then the custom node's assign.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  void EmitGeometry(TRenderContextInfo &rci) override;

  bool UseBuildList() const { return m_UseBuildList; }
  // A change also marks the structure changed, so that a list is compiled on the next frame
  // even when the node had been drawn before without one.
  void SetUseBuildList(bool use);

  TDirectRenderEvent OnRender;

private:
  bool m_UseBuildList = false;
};

// Nodes with a material: TGLCustomSceneObject draws its geometry framed by its material; the
// scene's objects root is one (TGLStageRootObject), drawn immediately, with nothing of its own.
//
// The material is an owned member whose changes repaint the scene (and, for its colours,
// rebuild the node's display list).
#pragma once

#include "materials/material.h"
#include "scene/base_scene_object.h"

#include <string>

class TGLCustomSceneObject : public TGLBaseSceneObject {
public:
  explicit TGLCustomSceneObject(TComponent *owner);
  ~TGLCustomSceneObject() override;

  // Copies Material and Hint from another custom node, then the node's own assign.
  void Assign(const TPersistent *source) override;
  // A change of the material also renews whether the node counts as blended.
  void SignalChange(TPersistent *sender) override;
  void ReleaseHandles(bool glContextLost) override;
  // The material applied around the geometry and reverted before the children.
  void DrawContents(TRenderContextInfo &rci) override;

  TGLMaterial &Material() { return m_Material; }
  const TGLMaterial &Material() const { return m_Material; }
  // Assigns the given material to the owned one, then repaints.
  void SetMaterial(const TGLMaterial &material);
  const std::string &Hint() const { return m_Hint; }
  void SetHint(const std::string &hint) { m_Hint = hint; }

private:
  TGLMaterial m_Material;
  std::string m_Hint;
};

class TGLStageRootObject : public TGLCustomSceneObject {
public:
  explicit TGLStageRootObject(TComponent *owner);
};

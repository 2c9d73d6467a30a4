/*
 * Implements the material-bearing node. DrawContents applies the material, draws the geometry and
 * reverts the material before drawing the children, so the children start from the state that
 * surrounded the node. A change reported by the owned material first refreshes the node's blended
 * flag and then goes on to the base change handling. Releasing handles releases the material's
 * handles before the node's own list.
 */
#include "scene/custom_scene_object.h"

TGLCustomSceneObject::TGLCustomSceneObject(TComponent *owner) : TGLBaseSceneObject(owner), m_Material(this) {}

TGLCustomSceneObject::~TGLCustomSceneObject() { ReleaseHandlesOnDestruction(); }

void TGLCustomSceneObject::Assign(const TPersistent *source) {
  // Copying is skipped on self-assignment, but the base assign below runs in every case.
  if (const auto *other = dynamic_cast<const TGLCustomSceneObject *>(source); other && other != this) {
    m_Material.Assign(&other->m_Material);
    m_Hint = other->m_Hint;
  }
  TGLBaseSceneObject::Assign(source);
}

void TGLCustomSceneObject::SignalChange(TPersistent *sender) {
  // Every change of the blending mode, by its setter, by an assignment, by a new library link
  // or by the linked entry, reports from the material.
  if (sender == &m_Material)
    SetBlended(m_Material.Blends());
  TGLBaseSceneObject::SignalChange(sender);
}

void TGLCustomSceneObject::ReleaseHandles(bool glContextLost) {
  m_Material.ReleaseHandles(glContextLost);
  TGLBaseSceneObject::ReleaseHandles(glContextLost);
}

void TGLCustomSceneObject::DrawContents(TRenderContextInfo &rci) {
  // The try block makes Revert run exactly once, whether DrawGeometry returns or throws.
  m_Material.Apply(rci);
  try {
    DrawGeometry(rci);
  } catch (...) {
    m_Material.Revert(rci);
    throw;
  }
  m_Material.Revert(rci);
  if (ChildCount() > 0)
    DrawChildren(0, ChildCount() - 1, rci);
}

void TGLCustomSceneObject::SetMaterial(const TGLMaterial &material) {
  m_Material.Assign(&material);
  SignalChange(this);
}

TGLStageRootObject::TGLStageRootObject(TComponent *owner) : TGLCustomSceneObject(owner) {
  // Replaces all draw flags with dfImmediate alone, so the empty base EmitGeometry is called
  // directly instead of a display list being compiled for it.
  SetDrawFlags(TDrawFlags{TDrawFlag::dfImmediate});
}

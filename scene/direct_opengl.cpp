/*
 * Implements the direct-drawing node. The draw flags choose between calling OnRender every frame
 * and replaying a display list compiled from it, and UseBuildList switches between the two by
 * toggling dfImmediate.
 */
#include "scene/direct_opengl.h"

#include "components/properties.h"

TDirectOpenGL::TDirectOpenGL(TComponent *owner) : TGLImmaterialSceneObject(owner) {
  // Adds to the flags already set by the base constructor rather than replacing them.
  SetDrawFlags(DrawFlags() + TDrawFlags{TDrawFlag::dfImmediate, TDrawFlag::dfResetCaches});
}

void TDirectOpenGL::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TDirectOpenGL *>(source))
    SetUseBuildList(other->m_UseBuildList);
  TGLImmaterialSceneObject::Assign(source);
}

void TDirectOpenGL::PublishProperties(TPropertyPublisher &publisher) {
  TGLImmaterialSceneObject::PublishProperties(publisher);
  publisher.Property("UseBuildList", this, &TDirectOpenGL::UseBuildList, &TDirectOpenGL::SetUseBuildList)
      .Default(false);
}

void TDirectOpenGL::EmitGeometry(TRenderContextInfo &rci) {
  // An unset event draws nothing; with a build list, an empty list is compiled.
  if (OnRender)
    OnRender(rci);
}

void TDirectOpenGL::SetUseBuildList(bool use) {
  // An unchanged value returns here, so no structure change is marked.
  if (use == m_UseBuildList)
    return;
  m_UseBuildList = use;
  TDrawFlags flags = DrawFlags();
  if (use)
    flags.Exclude(TDrawFlag::dfImmediate);
  else
    flags.Include(TDrawFlag::dfImmediate);
  SetDrawFlags(flags);
  // A node drawn before without a list has chStructure cleared and no list to call.
  MarkStructureChanged();
}

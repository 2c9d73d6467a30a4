// What a material needs from a material library and from the shared entries it holds.
//
// A material that names an entry (MaterialLibrary + LibMaterialName) draws with the entry's
// material instead of its own and stays on the entry's list of users, so that a change of the
// entry repaints it. TGLAbstractMaterialLibrary is the component a material refers to (not
// owned); TGLAbstractLibMaterial is the face an entry shows to its users (not owned either).
// The material library component and its entries implement them; a material only looks
// entries up, applies through them and keeps the user lists straight.
#pragma once

#include "geometry/render_context_info.h"
#include "geometry/update_able.h"

#include <string>

class TGLMaterial;

class TGLAbstractLibMaterial {
public:
  // Draw state of the entry, in place of the linked material's own.
  virtual void Apply(TRenderContextInfo &rci) = 0;
  virtual void Revert(TRenderContextInfo &rci) = 0;
  virtual void ReleaseHandles(bool glContextLost) = 0;
  // Whether drawing with the entry blends, as its Apply sends it.
  virtual bool Blends() const = 0;

  // The entry keeps the materials that name it; each is added once and removed when it unlinks
  // or goes away.
  virtual void AddUser(TGLMaterial &material) = 0;
  virtual void RemoveUser(TGLMaterial &material) = 0;
  // A change of the entry's own material: every user reports a change.
  virtual void NotifyUsers() = 0;
  // The entry that this entry's own material draws with, or nullptr.
  virtual TGLAbstractLibMaterial *LinkedLibMaterial() const = 0;
  // The entry's name, for messages.
  virtual std::string LibMaterialName() const = 0;

protected:
  ~TGLAbstractLibMaterial() = default;
};

class TGLAbstractMaterialLibrary : public TGLCadenceAbleComponent {
public:
  using TGLCadenceAbleComponent::TGLCadenceAbleComponent;

  // The entry whose name equals name exactly (case-sensitive), or nullptr.
  virtual TGLAbstractLibMaterial *FindLibMaterial(const std::string &name) const = 0;
};

// Behaviours and effects: the items a scene node carries in its two extensible collections.
//
// Each collection is owned by its node (and asserts so when made); it owns its items. A
// behaviour takes part in Progress; an effect also draws: a pre-effect before the node's
// contents, a post-effect after them, an after-effect once the whole scene has been drawn
// (the viewer collects those during the pass). Item classes are told apart by class.
#pragma once

#include "geometry/render_context_info.h"
#include "geometry/xcollection.h"

#include <vector>

class TGLStageViewer;
class TGLBaseSceneObject;

class TGLBaseBehaviour : public TXCollectionItem {
public:
  using TXCollectionItem::TXCollectionItem;
  static std::string DisplayName() { return "Base behaviour"; }
  static const TXCollectionItemClass &StaticItemClass();
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }

  // The whole item data is the integer 0.
  void WriteItem(TValueWriter &writer) override;
  void ReadItem(TValueReader &reader) override;

  virtual void Progress(double deltaTime, double newTime);
  // The node that owns the collection.
  TGLBaseSceneObject *OwnerBaseSceneObject() const;
};

class TGLBehaviour : public TGLBaseBehaviour {
public:
  using TGLBaseBehaviour::TGLBaseBehaviour;
  static std::string DisplayName() { return "Behaviour"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TGLBehaviour, TGLBaseBehaviour>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

class TGLObjectEffect : public TGLBehaviour {
public:
  using TGLBehaviour::TGLBehaviour;
  static std::string DisplayName() { return "Effect"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TGLObjectEffect, TGLBehaviour>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }

  void WriteItem(TValueWriter &writer) override;
  void ReadItem(TValueReader &reader) override;
  virtual void Render(TGLStageViewer *viewer, TRenderContextInfo &rci);
};

class TGLObjectPreEffect : public TGLObjectEffect {
public:
  using TGLObjectEffect::TGLObjectEffect;
  static std::string DisplayName() { return "Pre-effect"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TGLObjectPreEffect, TGLObjectEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

class TGLObjectPostEffect : public TGLObjectEffect {
public:
  using TGLObjectEffect::TGLObjectEffect;
  static std::string DisplayName() { return "Post-effect"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TGLObjectPostEffect, TGLObjectEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

class TGLObjectAfterEffect : public TGLObjectEffect {
public:
  using TGLObjectEffect::TGLObjectEffect;
  static std::string DisplayName() { return "After-effect"; }
  static const TXCollectionItemClass &StaticItemClass() {
    return XCollectionItemClassOf<TGLObjectAfterEffect, TGLObjectEffect>();
  }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

class TGLBehaviours : public TXCollection {
public:
  // owner must be a TGLBaseSceneObject ("Assertion failure" otherwise).
  explicit TGLBehaviours(TPersistent *owner);
  const TXCollectionItemClass &BaseItemClass() const override { return TGLBehaviour::StaticItemClass(); }
  // Any behaviour that is not an effect.
  bool AcceptsClass(const TXCollectionItemClass &itemClass) const override;
  void DoProgress(double deltaTime, double newTime);
};

class TGLObjectEffects : public TXCollection {
public:
  explicit TGLObjectEffects(TPersistent *owner);
  const TXCollectionItemClass &BaseItemClass() const override { return TGLObjectEffect::StaticItemClass(); }
  bool AcceptsClass(const TXCollectionItemClass &itemClass) const override;
  void DoProgress(double deltaTime, double newTime);
  // Pre-effects, in order. The material caches are reset after each.
  void RenderPreEffects(TGLStageViewer *viewer, TRenderContextInfo &rci);
  // Post-effects run in order, each followed by a reset of the material caches; after-effects
  // join the viewer's list (when there is a viewer).
  void RenderPostEffects(TGLStageViewer *viewer, TRenderContextInfo &rci);

private:
  static void RenderEffect(TGLObjectEffect &effect, TGLStageViewer *viewer, TRenderContextInfo &rci);
};

// The classes above, for descriptions and streams.
void RegisterBehaviourClasses();

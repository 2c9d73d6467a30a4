/*
 * Implements the behaviour and effect items and the two collections a node keeps them in. Each
 * item writes its base item data followed by the integer 0, and checks for that 0 when read back.
 * The behaviours collection admits every behaviour class except effects, and the effects
 * collection admits only effects. Both collections advance their items in list order through
 * Progress. Effects are drawn by kind: pre-effects and post-effects run at once, each followed by
 * a reset of the polygon-mode and material caches, while after-effects are queued in the render
 * context for later.
 */
#include "scene/behaviours.h"

#include "geometry/gl_state_cache.h"
#include "platform/exception.h"
#include "scene/base_scene_object.h"

namespace {

constexpr const char *Unit = "GLStage";

// A null owner also fails, since dynamic_cast of a null pointer yields null.
bool OwnedByNode(TPersistent *owner) { return dynamic_cast<TGLBaseSceneObject *>(owner) != nullptr; }

} // namespace

const TXCollectionItemClass &TGLBaseBehaviour::StaticItemClass() {
  return XCollectionItemClassOf<TGLBaseBehaviour, TXCollectionItem>();
}

void TGLBaseBehaviour::WriteItem(TValueWriter &writer) {
  TXCollectionItem::WriteItem(writer);
  writer.WriteInteger(0);
}

void TGLBaseBehaviour::ReadItem(TValueReader &reader) {
  TXCollectionItem::ReadItem(reader);
  Assert(reader.ReadInteger() == 0, "Assertion failure", Unit, 3021);
}

void TGLBaseBehaviour::Progress(double, double) {}

TGLBaseSceneObject *TGLBaseBehaviour::OwnerBaseSceneObject() const {
  // Owner() is the collection; its own owner, cast to a node, is the result. This is null when the
  // item sits in no collection or the collection's owner is not a node.
  return Owner() ? dynamic_cast<TGLBaseSceneObject *>(Owner()->GetOwner()) : nullptr;
}

// An effect's one 0 replaces the behaviour's: stored effects hold a single integer.
void TGLObjectEffect::WriteItem(TValueWriter &writer) {
  TXCollectionItem::WriteItem(writer); // NOLINT(bugprone-parent-virtual-call)
  writer.WriteInteger(0);
}

// The read has to mirror WriteItem above: it skips TGLBaseBehaviour::ReadItem, which would expect
// a second 0.
void TGLObjectEffect::ReadItem(TValueReader &reader) {
  TXCollectionItem::ReadItem(reader); // NOLINT(bugprone-parent-virtual-call)
  Assert(reader.ReadInteger() == 0, "Assertion failure", Unit, 3100);
}

void TGLObjectEffect::Render(TGLStageViewer *, TRenderContextInfo &) {}

TGLBehaviours::TGLBehaviours(TPersistent *owner) : TXCollection(owner) {
  Assert(OwnedByNode(owner), "Assertion failure", Unit, 3048);
}

bool TGLBehaviours::AcceptsClass(const TXCollectionItemClass &itemClass) const {
  // Effects derive from TGLBehaviour, the base item class, so they are refused explicitly here;
  // the base class's check still applies on top.
  return !itemClass.InheritsFrom(TGLObjectEffect::StaticItemClass()) && TXCollection::AcceptsClass(itemClass);
}

void TGLBehaviours::DoProgress(double deltaTime, double newTime) {
  for (int i = 0; i < Count(); ++i)
    static_cast<TGLBaseBehaviour &>(Items(i)).Progress(deltaTime, newTime);
}

TGLObjectEffects::TGLObjectEffects(TPersistent *owner) : TXCollection(owner) {
  Assert(OwnedByNode(owner), "Assertion failure", Unit, 3119);
}

bool TGLObjectEffects::AcceptsClass(const TXCollectionItemClass &itemClass) const {
  return itemClass.InheritsFrom(TGLObjectEffect::StaticItemClass()) && TXCollection::AcceptsClass(itemClass);
}

void TGLObjectEffects::DoProgress(double deltaTime, double newTime) {
  // The cast holds because AcceptsClass lets in only TGLObjectEffect descendants, and those derive
  // from TGLBaseBehaviour.
  for (int i = 0; i < Count(); ++i)
    static_cast<TGLBaseBehaviour &>(Items(i)).Progress(deltaTime, newTime);
}

// An effect may change any OpenGL state, so the material shadows are not trusted after it.
void TGLObjectEffects::RenderEffect(TGLObjectEffect &effect, TGLStageViewer *viewer, TRenderContextInfo &rci) {
  effect.Render(viewer, rci);
  ResetPolygonModeCache();
  ResetMaterialCache();
}

void TGLObjectEffects::RenderPreEffects(TGLStageViewer *viewer, TRenderContextInfo &rci) {
  for (int i = 0; i < Count(); ++i)
    if (auto *effect = dynamic_cast<TGLObjectPreEffect *>(&Items(i)))
      RenderEffect(*effect, viewer, rci);
}

void TGLObjectEffects::RenderPostEffects(TGLStageViewer *viewer, TRenderContextInfo &rci) {
  for (int i = 0; i < Count(); ++i) {
    // A post-effect draws now. An after-effect is only queued, and only when the context carries a
    // list; without one it is skipped for this pass.
    if (auto *post = dynamic_cast<TGLObjectPostEffect *>(&Items(i)))
      RenderEffect(*post, viewer, rci);
    else if (auto *after = dynamic_cast<TGLObjectAfterEffect *>(&Items(i)); after && rci.AfterEffects)
      rci.AfterEffects->push_back(after);
  }
}

void RegisterBehaviourClasses() {
  // Every item class is registered, so descriptions and streams can create items by class.
  RegisterXCollectionItemClass(TGLBaseBehaviour::StaticItemClass());
  RegisterXCollectionItemClass(TGLBehaviour::StaticItemClass());
  RegisterXCollectionItemClass(TGLObjectEffect::StaticItemClass());
  RegisterXCollectionItemClass(TGLObjectPreEffect::StaticItemClass());
  RegisterXCollectionItemClass(TGLObjectPostEffect::StaticItemClass());
  RegisterXCollectionItemClass(TGLObjectAfterEffect::StaticItemClass());
}

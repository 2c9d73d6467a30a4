// The node tree's ownership: attaching, inserting, unlinking, detaching and reparenting nodes,
// the hand-over between a node's parent (which owns it while it is in the tree) and its owner
// component (which holds it outside the tree), and the scene every node of a subtree belongs to.
#include "scene/base_scene_object.h"

#include "components/update_scope.h"
#include "platform/exception.h"
#include "scene/stage.h"

#include <algorithm>

namespace {

constexpr const char *Unit = "GLStage";

} // namespace

int TGLBaseSceneObject::IndexInParent() const {
  if (!m_Parent)
    return -1;
  const auto &siblings = m_Parent->m_Children;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this)
      return static_cast<int>(i);
  return -1;
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::TakeLifetime(TGLBaseSceneObject *child) {
  Assert(child && child != this && child->m_Parent == nullptr, "Assertion failure", Unit, __LINE__);
  TComponent *owner = child->Owner();
  std::unique_ptr<TComponent> lent = owner ? owner->LendComponent(child) : nullptr;
  // A detached node is held by its owner; one that no owner holds must be given as unique_ptr.
  Assert(lent != nullptr, "Assertion failure", Unit, __LINE__);
  return std::unique_ptr<TGLBaseSceneObject>(static_cast<TGLBaseSceneObject *>(lent.release()));
}

void TGLBaseSceneObject::AttachChild(TGLBaseSceneObject *child) { AttachChild(TakeLifetime(child)); }

void TGLBaseSceneObject::AttachChild(std::unique_ptr<TGLBaseSceneObject> child) {
  PlaceChild(ChildCount(), std::move(child), false);
}

void TGLBaseSceneObject::InsertChild(int index, TGLBaseSceneObject *child) {
  if (child && child->m_Parent) {
    std::unique_ptr<TGLBaseSceneObject> moved = child->m_Parent->Unlink(child, false);
    InsertChild(index, std::move(moved));
    return;
  }
  InsertChild(index, TakeLifetime(child));
}

void TGLBaseSceneObject::InsertChild(int index, std::unique_ptr<TGLBaseSceneObject> child) {
  PlaceChild(index, std::move(child), true);
}

void TGLBaseSceneObject::PlaceChild(int index, std::unique_ptr<TGLBaseSceneObject> child, bool insert) {
  TGLBaseSceneObject &node = *child;
  // Attaching registers a light before it joins; inserting after it has taken its scene.
  if (!insert && m_Scene)
    node.EnteringScene(*m_Scene);
  index = std::clamp(index, 0, ChildCount());
  m_Children.insert(m_Children.begin() + index, std::move(child));
  node.m_Parent = this;
  if (insert && node.m_Scene != m_Scene)
    ReleaseHandlesDeep(node, false);
  AssignSceneDeep(node, m_Scene);
  if (insert && m_Scene)
    node.EnteringScene(*m_Scene);
  MarkTransformChanged();
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Unlink(TGLBaseSceneObject *child, bool keepChildren) {
  auto it = std::find_if(m_Children.begin(), m_Children.end(), [&](const auto &c) { return c.get() == child; });
  if (it == m_Children.end())
    return nullptr;
  if (m_Scene)
    child->LeavingScene(*m_Scene);
  std::unique_ptr<TGLBaseSceneObject> unlinked = std::move(*it);
  m_Children.erase(it);
  unlinked->m_Parent = nullptr;
  if (keepChildren) {
    TUpdateScope update(this);
    while (unlinked->ChildCount() > 0)
      AttachChild(unlinked->Unlink(unlinked->Child(0), false));
    update.Close();
  } else {
    SignalChange(this);
  }
  return unlinked;
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::DetachChild(TGLBaseSceneObject *child, bool keepChildren) {
  std::unique_ptr<TGLBaseSceneObject> detached = Unlink(child, keepChildren);
  if (!detached)
    return nullptr;
  return Release(std::move(detached));
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Release(std::unique_ptr<TGLBaseSceneObject> node) {
  // A detached node belongs to no scene, so no scene can outlive a pointer to it.
  AssignSceneDeep(*node, nullptr);
  if (TComponent *owner = node->Owner()) {
    owner->ReclaimComponent(std::move(node));
    return nullptr;
  }
  return node;
}

TGLBaseSceneObject *TGLBaseSceneObject::AdoptNew(std::unique_ptr<TGLBaseSceneObject> child, bool first) {
  TGLBaseSceneObject *raw = child.get();
  InsertComponent(std::move(child));
  if (first)
    InsertChild(0, raw);
  else
    AttachChild(raw);
  return raw;
}

void TGLBaseSceneObject::ReturnToOwner() {
  if (m_Parent)
    m_Parent->DetachChild(this, false);
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Reparent(TGLBaseSceneObject *newParent) {
  if (!m_Parent)
    return nullptr;
  TGLBaseSceneObject *oldParent = m_Parent;
  std::unique_ptr<TGLBaseSceneObject> self = oldParent->Unlink(this, false);
  if (newParent) {
    newParent->AttachChild(std::move(self));
    return nullptr;
  }
  return Release(std::move(self));
}

void TGLBaseSceneObject::MoveToIndex(int index) {
  if (!m_Parent)
    return;
  TGLBaseSceneObject *parent = m_Parent;
  index = std::clamp(index, 0, parent->ChildCount() - 1);
  if (index == IndexInParent())
    return;
  TUpdateScope update(m_Scene);
  std::unique_ptr<TGLBaseSceneObject> self = parent->Unlink(this, false);
  parent->InsertChild(index, std::move(self));
  update.Close();
}

void TGLBaseSceneObject::FreeAllChildren() {
  FreeCameraDescendants();
  while (!m_Children.empty()) {
    std::unique_ptr<TGLBaseSceneObject> child = std::move(m_Children.back());
    m_Children.pop_back();
    child->m_Parent = nullptr;
    child.reset();
  }
}

void TGLBaseSceneObject::FreeCameraDescendants() {
  for (std::size_t i = 0; i < m_Children.size();) {
    TGLBaseSceneObject *child = m_Children[i].get();
    if (child->IsCamera()) {
      // Its children join this node at the end and are visited in turn.
      Unlink(child, true).reset();
    } else {
      child->FreeCameraDescendants();
      ++i;
    }
  }
}

void TGLBaseSceneObject::AssignSceneDeep(TGLBaseSceneObject &node, TGLStage *scene) {
  if (node.m_Scene == scene)
    return;
  if (node.m_Scene) {
    // A light that leaves its scene gives its slot back.
    node.LeavingScene(*node.m_Scene);
    ReleaseHandlesDeep(node, false);
  }
  node.m_Scene = scene;
  for (const auto &child : node.m_Children)
    AssignSceneDeep(*child, scene);
}

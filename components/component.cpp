/*
 * Implements persistence basics and the component ownership model. An owner lists its members in
 * m_Components, in joining order, and holds the lifetimes of the non-lent ones in m_Owned; lending
 * moves a lifetime out of m_Owned while the member stays listed, named and indexed. Names are
 * indexed per owner in m_ComponentsByName, with m_NameClashes counting members whose name was
 * already taken, so removal can promote the next holder of that name. Free notifications are kept
 * on both sides, so whichever side is destroyed first tells the other and removes itself from its
 * list. Destruction notifies first, then destroys children, then leaves the owner.
 */
#include "components/component.h"

#include "components/properties.h"
#include "platform/exception.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>

std::string TPersistent::ClassName() const { return ClassNameOf(typeid(*this)); }

void TPersistent::PublishProperties(TPropertyPublisher &) {}

// The base refuses every copy; Assign asks the source's AssignTo, so the source's class decides
// what it can copy into.
void TPersistent::AssignTo(TPersistent &dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

void TPersistent::DefineProperties(TFiler &) {}

void TPersistent::Assign(const TPersistent *source) {
  if (source)
    source->AssignTo(*this);
  else
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

bool IsValidIdent(const std::string &name) {
  // Only ASCII letters and underscore may start a name; digits may follow. An empty name is never
  // valid.
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !alpha(name[0]))
    return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent *owner) : m_Owner(owner) {}

TComponent::~TComponent() {
  // The flag is set before anything else, so Notification overrides called from here can tell the
  // component is going away.
  SetState(TComponentStateFlag::csDestroying, true);
  NotifyFreed();
  DestroyComponents();
  // A member that was already forgotten, for example by an owner destroying it through
  // DestroyComponents, skips this and is not searched for again.
  if (m_Owner && m_Member)
    m_Owner->ForgetMember(this);
}

void TComponent::DestroyComponents() {
  while (!m_Owned.empty()) {
    // Detach first so that lookups during the child's destruction never find it; the child
    // still names this owner and tells it of its removal from its own destructor.
    std::unique_ptr<TComponent> child = std::move(m_Owned.back());
    m_Owned.pop_back();
    ForgetMember(child.get());
    child.reset();
  }
  // Members lent to a holder outlive this owner: they keep their names but no owner.
  for (TComponent *lent : m_Components) {
    lent->m_Owner = nullptr;
    lent->m_Member = false;
  }
  m_Components.clear();
  m_ComponentsByName.clear();
  m_NameClashes = 0;
}

void TComponent::ForgetMember(TComponent *component) {
  // Searched from the newest, the end that members usually leave from.
  const auto it = std::find(m_Components.rbegin(), m_Components.rend(), component);
  if (it == m_Components.rend())
    return;
  // std::next(it).base() turns the reverse iterator into a forward one naming the same element.
  m_Components.erase(std::next(it).base());
  // m_Member is cleared after the name is unindexed, as UnindexName looks the member up by its
  // current name.
  UnindexName(component);
  component->m_Member = false;
}

void TComponent::IndexName(TComponent *component) {
  // Unnamed members are not indexed, so FindComponent("") finds nothing. When the name is taken,
  // the earlier member keeps the index entry and the clash is counted.
  if (!component->m_Name.empty() && !m_ComponentsByName.try_emplace(component->m_Name, component).second)
    ++m_NameClashes;
}

void TComponent::UnindexName(TComponent *component) {
  // Example: members A and B both named Cube, A indexed, m_NameClashes 1. Removing B finds A under
  // Cube and only lowers the count to 0. Removing A instead erases its entry and, the count being
  // 1, finds B in the list, indexes it and lowers the count to 0.
  const auto found = m_ComponentsByName.find(component->m_Name);
  if (found == m_ComponentsByName.end())
    return;
  if (found->second != component) { // a later member of a clashing name
    --m_NameClashes;
    return;
  }
  m_ComponentsByName.erase(found);
  if (m_NameClashes == 0)
    return;
  for (TComponent *member : m_Components)
    if (member != component && member->m_Name == component->m_Name) {
      m_ComponentsByName.emplace(member->m_Name, member);
      --m_NameClashes;
      return;
    }
}

void TComponent::NotifyFreed() {
  // Each side may drop itself from the list while being told, so work on a copy.
  const std::vector<TComponent *> notifies = std::move(m_FreeNotifies);
  m_FreeNotifies.clear();
  for (TComponent *other : notifies) {
    // The other side forgets this one before being told, so its Notification sees a list that no
    // longer names it.
    other->ForgetNotifier(this);
    other->Notification(this, TOperation::opRemove);
  }
  if (m_Owner)
    m_Owner->Notification(this, TOperation::opRemove);
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  component->m_Owner = this;
  component->m_Member = true;
  TComponent *raw = component.get();
  m_Components.push_back(raw);
  m_Owned.push_back(std::move(component));
  IndexName(raw);
  // Name indexing comes before the notification, so the owner's Notification can already find the
  // new member by name.
  Notification(raw, TOperation::opInsert);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent *component) {
  if (!component || component->m_Owner != this)
    return nullptr;
  // A lent member must come back to m_Owned first; if its holder's ReturnToOwner does not reclaim
  // it, LendComponent finds nothing and nullptr is returned with the member still listed.
  if (!OwnsComponent(component))
    component->ReturnToOwner();
  std::unique_ptr<TComponent> released = LendComponent(component);
  if (!released)
    return nullptr;
  ForgetMember(component);
  released->m_Owner = nullptr;
  Notification(component, TOperation::opRemove);
  return released;
}

std::unique_ptr<TComponent> TComponent::LendComponent(TComponent *component) {
  // The newest first: a component is usually lent right after it was made.
  auto it = std::find_if(m_Owned.rbegin(), m_Owned.rend(), [&](const auto &owned) { return owned.get() == component; });
  if (it == m_Owned.rend())
    return nullptr;
  std::unique_ptr<TComponent> lent = std::move(*it);
  // The member stays in m_Components and in the name index; only its lifetime leaves.
  m_Owned.erase(std::next(it).base());
  return lent;
}

void TComponent::ReclaimComponent(std::unique_ptr<TComponent> component) {
  // The check exists only in builds with assertions; the lifetime is appended, so the reclaimed
  // member is now destroyed first among the owned ones.
  assert(component && component->m_Owner == this && !OwnsComponent(component.get()));
  m_Owned.push_back(std::move(component));
}

bool TComponent::OwnsComponent(const TComponent *component) const {
  return std::any_of(m_Owned.rbegin(), m_Owned.rend(), [&](const auto &owned) { return owned.get() == component; });
}

// A component that is not this one's member, or a lent one that cannot be brought back, yields
// nullptr and nothing is destroyed.
void TComponent::DestroyComponent(TComponent *component) { RemoveComponent(component).reset(); }

int TComponent::ComponentIndex() const {
  if (!m_Owner)
    return -1;
  for (int i = 0; i < m_Owner->ComponentCount(); ++i)
    if (m_Owner->Components(i) == this)
      return i;
  return -1;
}

TComponent *TComponent::FindComponent(const std::string &name) const {
  const auto found = m_ComponentsByName.find(name);
  return found == m_ComponentsByName.end() ? nullptr : found->second;
}

void TComponent::SetName(const std::string &name) {
  if (name == m_Name)
    return;
  // An empty name is allowed and makes the component unnamed.
  if (!name.empty() && !IsValidIdent(name))
    throw Exception("'" + name + "' is not a valid component name");
  // Both checks run before anything changes, so a refused name leaves the old one and the index
  // intact. The check also runs for a component that names an owner without being listed there
  // yet.
  if (m_Owner) {
    TComponent *other = m_Owner->FindComponent(name);
    if (other && other != this)
      throw Exception("A component named " + name + " already exists");
  }
  if (m_Member)
    m_Owner->UnindexName(this);
  m_Name = name;
  if (m_Member)
    m_Owner->IndexName(this);
}

void TComponent::SetState(TComponentStateFlag flag, bool on) {
  // The flag's ordinal is its bit: csDestroying, ordinal 2, is bit value 4.
  const uint32_t bit = 1u << static_cast<int>(flag);
  m_State = on ? (m_State | bit) : (m_State & ~bit);
}

void TComponent::FreeNotification(TComponent *component) {
  // Null and self requests are ignored, and each side records the other at most once.
  if (!component || component == this)
    return;
  if (std::find(m_FreeNotifies.begin(), m_FreeNotifies.end(), component) == m_FreeNotifies.end())
    m_FreeNotifies.push_back(component);
  if (std::find(component->m_FreeNotifies.begin(), component->m_FreeNotifies.end(), this) ==
      component->m_FreeNotifies.end())
    component->m_FreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *component) {
  if (!component)
    return;
  ForgetNotifier(component);
  component->ForgetNotifier(this);
}

void TComponent::ForgetNotifier(TComponent *component) { std::erase(m_FreeNotifies, component); }

void TComponent::Notification(TComponent *, TOperation) {}

void TComponent::Loaded() { SetState(TComponentStateFlag::csLoading, false); }

void TComponent::PublishProperties(TPropertyPublisher &publisher) {
  TPersistent::PublishProperties(publisher);
  publisher.Property("Name", this, &TComponent::Name, &TComponent::SetName).Stored(false);
  publisher.Property("Tag", this, &TComponent::Tag, &TComponent::SetTag).Default(0);
}

void TComponent::SetParentComponent(TComponent *) {}

void TComponent::GetChildren(const std::function<void(TComponent &)> &proc, TComponent &root) {
  // Only the root passes members directly; members that have a parent are expected to be passed by
  // that parent's own GetChildren.
  if (&root != this)
    return;
  for (TComponent *component : m_Components)
    if (!component->HasParent())
      proc(*component);
}

/*
 * Keeps a collection's items as unique_ptrs in order, builds new ones through the factory given at
 * construction, and reports changes upward: an item's Changed reaches TCollection::Changed, which
 * calls the virtual Update only while no update bracket is open. Deleting and clearing detach each
 * item before it is destroyed. Assign rebuilds the list from another collection inside one update
 * scope.
 */
#include "components/collection.h"

#include "components/update_scope.h"
#include "platform/exception.h"

#include <algorithm>

TPersistent *TCollectionItem::GetOwner() const { return m_Collection; }

// A linear scan by address, so it costs O(Count); -1 both for a detached item and for one its
// collection no longer holds.
int TCollectionItem::Index() const {
  if (!m_Collection)
    return -1;
  for (int i = 0; i < m_Collection->Count(); ++i)
    if (&m_Collection->Items(i) == this)
      return i;
  return -1;
}

// A change of the whole collection is reported as a null item, the same value Add, Delete and
// Clear report.
void TCollectionItem::Changed(bool allItems) {
  if (m_Collection)
    m_Collection->Changed(allItems ? nullptr : this);
}

TCollection::TCollection(TPersistent *owner, TItemFactory factory) : m_Owner(owner), m_Factory(std::move(factory)) {}

TCollection::~TCollection() {
  // Items are destroyed one by one, newest first, detached before they go, as in Clear, but
  // without the change report: the owner is being destroyed.
  while (!m_Items.empty()) {
    std::unique_ptr<TCollectionItem> item = std::move(m_Items.back());
    m_Items.pop_back();
    item->m_Collection = nullptr;
  }
}

TCollectionItem &TCollection::Add() {
  // The factory is the only place an item's class is chosen; the back link is set here as well,
  // whatever the factory's constructor did with the collection it was given.
  std::unique_ptr<TCollectionItem> item = m_Factory(*this);
  item->m_Collection = this;
  m_Items.push_back(std::move(item));
  Changed(nullptr);
  return *m_Items.back();
}

void TCollection::Delete(int index) {
  // at throws std::out_of_range on a bad index before the list or any item is touched.
  std::unique_ptr<TCollectionItem> item = std::move(m_Items.at(index));
  m_Items.erase(m_Items.begin() + index);
  item->m_Collection = nullptr;
  item.reset();
  Changed(nullptr);
}

void TCollection::Clear() {
  // An empty collection returns without a change report; otherwise items go newest first and one
  // report follows at the end.
  if (m_Items.empty())
    return;
  while (!m_Items.empty()) {
    std::unique_ptr<TCollectionItem> item = std::move(m_Items.back());
    m_Items.pop_back();
    item->m_Collection = nullptr;
  }
  Changed(nullptr);
}

void TCollection::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TCollection *>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this)
    return;
  // Clear and every Add run inside the scope, which is closed explicitly after the last item has
  // copied itself through its own Assign.
  TUpdateScope update(this);
  Clear();
  for (int i = 0; i < other->Count(); ++i)
    Add().Assign(&other->Items(i));
  update.Close();
}

void TCollection::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate leaves the count at 0 and reports nothing; only
  // the call that brings it back to 0 reports.
  if (m_UpdateCount > 0 && --m_UpdateCount == 0)
    Changed(nullptr);
}

void TCollection::Changed(TCollectionItem *item) {
  if (m_UpdateCount == 0)
    Update(item);
}

// The base ignores changes; derived collections override it to react.
void TCollection::Update(TCollectionItem *) {}

// An owned, ordered list of items of one item class, with published properties per item.
//
// TCollection owns its items (unique_ptrs, in order) and is itself owned by the object that
// publishes it, which GetOwner() returns. An item knows its collection; a change of an item
// calls Changed(), which reaches the collection's Update(item) unless an update bracket
// (BeginUpdate/EndUpdate) is open, in which case EndUpdate makes one Update(nullptr) at the end.
// The description writer writes the items' published properties; the reader calls Add() for
// each item it meets, so the item class is fixed by the factory the collection was made with.
#pragma once

#include "components/component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
public:
  explicit TCollectionItem(TCollection *collection) : m_Collection(collection) {}

  TCollection *Collection() const { return m_Collection; }
  TPersistent *GetOwner() const override;
  int Index() const;
  // The name the collection's editor shows; the class name unless overridden.
  virtual std::string DisplayName() const { return ClassName(); }

protected:
  // Reports a change of this item (allItems: of the whole collection) to the collection.
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection *m_Collection;
};

class TCollection : public TPersistent {
public:
  using TItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection &)>;

  TCollection(TPersistent *owner, TItemFactory factory);
  // A collection of items of class Item, made with Item(TCollection *).
  template <class Item> static TItemFactory ItemFactory() {
    return [](TCollection &c) { return std::make_unique<Item>(&c); };
  }
  ~TCollection() override;

  TPersistent *GetOwner() const override { return m_Owner; }

  int Count() const { return static_cast<int>(m_Items.size()); }
  TCollectionItem &Items(int index) const { return *m_Items.at(index); }
  template <class Item> Item &ItemsAs(int index) const { return dynamic_cast<Item &>(Items(index)); }

  TCollectionItem &Add();
  void Delete(int index);
  void Clear();

  // Copies the items of a collection of the same item class through their Assign.
  void Assign(const TPersistent *source) override;

  void BeginUpdate() { ++m_UpdateCount; }
  virtual void EndUpdate();
  int UpdateCount() const { return m_UpdateCount; }

protected:
  // A change of item (nullptr: of the whole collection), outside update brackets.
  virtual void Update(TCollectionItem *item);

private:
  friend class TCollectionItem;
  void Changed(TCollectionItem *item);

  TPersistent *m_Owner;
  TItemFactory m_Factory;
  std::vector<std::unique_ptr<TCollectionItem>> m_Items;
  int m_UpdateCount = 0;
};

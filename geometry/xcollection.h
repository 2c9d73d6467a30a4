// Extensible collections: an owned, ordered list of items whose classes are chosen at run time
// and written by class name (a scene object's behaviours and effects).
//
// TXCollection owns its items. An item made with a collection appends itself to it; the
// collection deletes it on Clear and in its own destructor, and deleting an item earlier
// takes it out of the list. The collection's owner (a scene object) is not owned.
//
// An item is named after its class's DisplayName, however it is made (Add, or constructed
// with its collection), until SetName or streaming gives it a name of its own.
//
// An item class describes itself with a TXCollectionItemClass (name, class-level answers,
// factory, parent class), built once by XCollectionItemClassOf. A class takes part with two
// lines and the class-level DisplayName it must provide:
//
//   class TMyBehaviour : public TXCollectionItem {
//   public:
//     using TXCollectionItem::TXCollectionItem;
//     static std::string DisplayName() { return "My behaviour"; }
//     static const TXCollectionItemClass &StaticItemClass() { return XCollectionItemClassOf<TMyBehaviour,
//     TXCollectionItem>(); } const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
//   };
//
// Optional class-level answers: static DisplayDescription() (defaults to DisplayName),
// Category() (empty) and SingleInstance() (false). Classes that streams may name are added to
// the process-wide list with RegisterXCollectionItemClass.
#pragma once

#include "components/component.h"
#include "components/filer.h"
#include "components/properties.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class TXCollection;
class TXCollectionItem;

struct TXCollectionItemClass {
  std::string ClassName;
  // The class this one derives from; nullptr for TXCollectionItem itself.
  const TXCollectionItemClass *Parent = nullptr;
  // Makes an item owned by the collection, named after DisplayName; empty for abstract classes.
  std::function<TXCollectionItem *(TXCollection *owner)> Create;
  std::string DisplayName;
  std::string DisplayDescription;
  std::string Category;
  bool SingleInstance = false;

  // True for this class and every class derived from other.
  bool InheritsFrom(const TXCollectionItemClass &other) const;
};

class TXCollectionItem : public TPersistent {
public:
  explicit TXCollectionItem(TXCollection *owner);
  ~TXCollectionItem() override;

  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;

  // The class's DisplayName until a name is set.
  const std::string &Name() const { return m_Name ? *m_Name : ItemClass().DisplayName; }
  virtual void SetName(const std::string &name);
  // Writes the format version 0 and the Name; derived classes write their data after these.
  virtual void WriteItem(TValueWriter &writer);
  // Reads what WriteItem wrote; a version other than 0 is a failed assertion.
  virtual void ReadItem(TValueReader &reader);
  // After the whole collection has been read.
  virtual void ItemLoaded() {}

  static const TXCollectionItemClass &StaticItemClass();
  virtual const TXCollectionItemClass &ItemClass() const;

  TXCollection *Owner() const { return m_Owner; }
  TPersistent *GetOwner() const override;
  int IndexInOwner() const;
  // "<collection's path>[<index>]" with an owner.
  std::string GetNamePath() const override;

private:
  friend class TXCollection;
  TXCollection *m_Owner;
  // Empty until set: the class a constructor runs for is not yet the item's own class, so the
  // default name is looked up when it is read.
  std::optional<std::string> m_Name;
};

class TXCollection : public TPersistent {
public:
  explicit TXCollection(TPersistent *owner);
  ~TXCollection() override;

  // The root of the classes this collection may hold.
  virtual const TXCollectionItemClass &BaseItemClass() const;
  // False when itemClass or a class it descends from is a single-instance class already present.
  virtual bool AcceptsClass(const TXCollectionItemClass &itemClass) const;

  int Count() const { return static_cast<int>(m_Items.size()); }
  TXCollectionItem &Items(int index) const { return *m_Items.at(index); }
  // Makes an item of class T owned by this collection, named after its DisplayName.
  template <class T> T &Add() { return *new T(this); }
  // Detaches and deletes every item.
  void Clear();

  // From nullptr: Clear. From a collection of the same class: a copy of every item.
  void Assign(const TPersistent *source) override;
  void CollectionLoaded();

  TPersistent *GetOwner() const override { return m_Owner; }
  std::string GetNamePath() const override;

  // Count, then per item its class (name on first use, then index) and its data.
  void WriteCollection(TValueWriter &writer) const;
  // Clear, then what WriteCollection wrote. An unknown class name, or a class AcceptsClass
  // refuses, is a failed assertion; the items read before it stay.
  void ReadCollection(TValueReader &reader);

private:
  friend class TXCollectionItem;

  TPersistent *m_Owner;
  std::vector<TXCollectionItem *> m_Items;
};

// Registering a class again is harmless; another class under a taken name raises EFilerError.
void RegisterXCollectionItemClass(const TXCollectionItemClass &itemClass);
void UnregisterXCollectionItemClass(const TXCollectionItemClass &itemClass);
// Exact, case-sensitive; nullptr when no registered class has that name.
const TXCollectionItemClass *FindItemClass(const std::string &className);

// The class description of T, whose base item class is Base.
template <class T, class Base> const TXCollectionItemClass &XCollectionItemClassOf() {
  static_assert(std::is_base_of_v<TXCollectionItem, T> && std::is_base_of_v<Base, T>);
  static const TXCollectionItemClass itemClass = [] {
    TXCollectionItemClass c;
    c.ClassName = ClassNameOf(typeid(T));
    c.Parent = &Base::StaticItemClass();
    c.DisplayName = T::DisplayName();
    c.DisplayDescription = c.DisplayName;
    if constexpr (requires { T::DisplayDescription(); })
      c.DisplayDescription = T::DisplayDescription();
    if constexpr (requires { T::Category(); })
      c.Category = T::Category();
    if constexpr (requires { T::SingleInstance(); })
      c.SingleInstance = T::SingleInstance();
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TXCollection *>)
      c.Create = [](TXCollection *owner) -> TXCollectionItem * { return &owner->Add<T>(); };
    return c;
  }();
  return itemClass;
}

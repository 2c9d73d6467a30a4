// Item classes and a holder component for the extensible-collection tests and the description
// fuzz target. They live at global scope so that their class names read as written in streams.
#pragma once

#include "components/classregistry.h"
#include "geometry/xcollection.h"

#include <string>

// Writes its int Data after the base item's data and reads it back in the same order, and counts
// ItemLoaded calls and destructions.
class TItemA : public TXCollectionItem {
public:
  using TXCollectionItem::TXCollectionItem;
  static std::string DisplayName() { return "Item A"; }
  // The second template argument names the parent item class. The virtual ItemClass returns the
  // same object, so an instance and its class agree.
  static const TXCollectionItemClass &StaticItemClass() { return XCollectionItemClassOf<TItemA, TXCollectionItem>(); }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }

  int Data = 0;
  void WriteItem(TValueWriter &writer) override {
    TXCollectionItem::WriteItem(writer);
    writer.WriteInteger(Data);
  }
  void ReadItem(TValueReader &reader) override {
    TXCollectionItem::ReadItem(reader);
    // The integer is read as 64 bits and narrowed to int.
    Data = static_cast<int>(reader.ReadInteger());
  }
  int LoadedCalls = 0;
  void ItemLoaded() override { ++LoadedCalls; }
  // Shared by all TItemA objects: each destructor adds one and nothing here resets it.
  static inline int Destroyed = 0;
  ~TItemA() override { ++Destroyed; }
};

// Carries a string instead of a number, and is the only sample that names a category.
class TItemB : public TXCollectionItem {
public:
  using TXCollectionItem::TXCollectionItem;
  static std::string DisplayName() { return "Item B"; }
  static std::string Category() { return "Tests"; }
  static const TXCollectionItemClass &StaticItemClass() { return XCollectionItemClassOf<TItemB, TXCollectionItem>(); }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }

  std::string Data;
  void WriteItem(TValueWriter &writer) override {
    TXCollectionItem::WriteItem(writer);
    writer.WriteString(Data);
  }
  void ReadItem(TValueReader &reader) override {
    TXCollectionItem::ReadItem(reader);
    Data = reader.ReadString();
  }
};

class TSingle : public TXCollectionItem {
public:
  using TXCollectionItem::TXCollectionItem;
  static std::string DisplayName() { return "Single"; }
  static std::string DisplayDescription() { return "Only one per collection"; }
  // Marks the class as allowing one instance per collection, as its description says.
  static bool SingleInstance() { return true; }
  static const TXCollectionItemClass &StaticItemClass() { return XCollectionItemClassOf<TSingle, TXCollectionItem>(); }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

// Declares TSingle as its parent class. Since it defines no SingleInstance of its own,
// TSingleChild::SingleInstance resolves to TSingle's and also answers true.
class TSingleChild : public TSingle {
public:
  using TSingle::TSingle;
  static std::string DisplayName() { return "Single child"; }
  static const TXCollectionItemClass &StaticItemClass() { return XCollectionItemClassOf<TSingleChild, TSingle>(); }
  const TXCollectionItemClass &ItemClass() const override { return StaticItemClass(); }
};

// A component that keeps an extensible collection in a description, as scene objects do.
class THolder : public TComponent {
public:
  explicit THolder(TComponent *owner) : TComponent(owner), m_Items(this) {}
  TXCollection &Items() { return m_Items; }
  void DefineProperties(TFiler &filer) override {
    TComponent::DefineProperties(filer);
    // The collection is stored under ItemsData only when it holds at least one item.
    filer.DefineProperty(
        "ItemsData", [this](TValueReader &reader) { m_Items.ReadCollection(reader); },
        [this](TValueWriter &writer) { m_Items.WriteCollection(writer); }, m_Items.Count() > 0);
  }

private:
  TXCollection m_Items;
};

// Registers the TItemA and TItemB item classes and the THolder component; TSingle and TSingleChild
// are not registered here.
inline void RegisterXCollectionSamples() {
  RegisterXCollectionItemClass(TItemA::StaticItemClass());
  RegisterXCollectionItemClass(TItemB::StaticItemClass());
  RegisterClass<THolder>();
}

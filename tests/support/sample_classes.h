// Small published classes that use every property kind, for the property and description tests.
// They live at global scope so that their class names read as in a description ("TSample").
#pragma once

#include "components/classregistry.h"
#include "components/collection.h"
#include "components/component.h"
#include "components/filer.h"
#include "components/properties.h"
#include "components/set.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

enum class TFruit : uint8_t { frApple, frPear, frPlum };
// The names follow the enumerators' declaration order, one per value of TFruit.
constexpr auto EnumNames(TFruit) { return MakeEnumNames("frApple", "frPear", "frPlum"); }

// A sub-object with one published property and a 16-byte binary value, like coordinates.
class TSamplePoint : public TPersistent {
public:
  // X reads and writes only the first of the four floats; the other three change only through
  // SetValues or the Coordinates property.
  float X() const { return m_Values[0]; }
  void SetX(float x) { m_Values[0] = x; }
  const std::array<float, 4> &Values() const { return m_Values; }
  void SetValues(const std::array<float, 4> &values) { m_Values = values; }

  // Coordinates is stored as the raw bytes of the four floats, 4 × 4 = 16, in memory byte order.
  // It is written only when the values differ from the initial {0, 0, 0, 1}, so a fresh point adds
  // nothing to a description.
  void DefineProperties(TFiler &filer) override {
    filer.DefineBinaryProperty(
        "Coordinates",
        [this](std::span<const uint8_t> data) {
          // The size is checked before copying, so a 12-byte value throws and leaves all four
          // floats as they were, with no partial overwrite.
          if (data.size() != sizeof m_Values)
            throw EFilerError("Coordinates need 16 bytes");
          std::memcpy(m_Values.data(), data.data(), sizeof m_Values);
        },
        [this](std::vector<uint8_t> &data) {
          // The buffer is sized first so that the copy below has room for all 16 bytes.
          data.resize(sizeof m_Values);
          std::memcpy(data.data(), m_Values.data(), sizeof m_Values);
        },
        m_Values != std::array<float, 4>{0, 0, 0, 1});
  }
  void PublishProperties(TPropertyPublisher &p) override {
    TPersistent::PublishProperties(p);
    // X is published but not stored, so its value reaches a stream only inside Coordinates, which
    // carries all four floats.
    p.Property("X", this, &TSamplePoint::X, &TSamplePoint::SetX).Stored(false);
  }

private:
  // This initial value must match the comparison in DefineProperties; changing one without the
  // other changes when Coordinates is written.
  std::array<float, 4> m_Values{0, 0, 0, 1};
};

class TSampleItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  int32_t Weight() const { return m_Weight; }
  void SetWeight(int32_t weight) { m_Weight = weight; }
  const std::string &Label() const { return m_Label; }
  void SetLabel(const std::string &label) { m_Label = label; }
  void PublishProperties(TPropertyPublisher &p) override {
    TCollectionItem::PublishProperties(p);
    p.Property("Weight", this, &TSampleItem::Weight, &TSampleItem::SetWeight).Default(0);
    p.Property("Label", this, &TSampleItem::Label, &TSampleItem::SetLabel);
  }
  // Both fields are copied from another TSampleItem; any other source is left to
  // TCollectionItem::Assign.
  void Assign(const TPersistent *source) override {
    if (auto *item = dynamic_cast<const TSampleItem *>(source)) {
      m_Weight = item->m_Weight;
      m_Label = item->m_Label;
    } else {
      TCollectionItem::Assign(source);
    }
  }

private:
  // The initial 0 matches Default(0) on Weight.
  int32_t m_Weight = 0;
  std::string m_Label;
};

// A component with every kind of property, a value-list property ("Notes"), and children of
// its own (placed with SetParentComponent, written inside its block). Counts its live instances.
class TSample : public TComponent {
public:
  // The item collection is tied to this component and creates TSampleItem objects through its
  // factory.
  explicit TSample(TComponent *owner) : TComponent(owner), m_Items(this, TCollection::ItemFactory<TSampleItem>()) {
    ++Alive;
  }
  // The parent link is undone from both sides: this sample leaves its parent's child list, and
  // each child's parent pointer is cleared. Neither side keeps a dangling pointer, but the
  // children themselves are not destroyed here.
  ~TSample() override {
    --Alive;
    if (m_Parent)
      std::erase(m_Parent->m_Children, this);
    for (TSample *child : m_Children)
      child->m_Parent = nullptr;
  }
  // Raised in every constructor and lowered in every destructor, so a test can compare it before
  // and after to check that each instance was destroyed.
  static inline int Alive = 0;

  int32_t Count() const { return m_Count; }
  void SetCount(int32_t v) { m_Count = v; }
  int64_t Big() const { return m_Big; }
  void SetBig(int64_t v) { m_Big = v; }
  uint8_t Small() const { return m_Small; }
  void SetSmall(uint8_t v) { m_Small = v; }
  float Size() const { return m_Size; }
  void SetSize(float v) { m_Size = v; }
  double Ratio() const { return m_Ratio; }
  void SetRatio(double v) { m_Ratio = v; }
  const std::string &Caption() const { return m_Caption; }
  void SetCaption(const std::string &v) { m_Caption = v; }
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool v) { m_Enabled = v; }
  TFruit Fruit() const { return m_Fruit; }
  void SetFruit(TFruit v) { m_Fruit = v; }
  TSet<TFruit> Basket() const { return m_Basket; }
  void SetBasket(TSet<TFruit> v) { m_Basket = v; }
  TSample *Partner() const { return m_Partner; }
  // The free notification on the old partner is dropped before the new one is requested. When the
  // partner is destroyed, Notification then clears m_Partner. Passing nullptr only clears the
  // reference.
  void SetPartner(TSample *v) {
    if (m_Partner)
      RemoveFreeNotification(m_Partner);
    m_Partner = v;
    if (v)
      FreeNotification(v);
  }
  void Notification(TComponent *component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Only removal of the current partner clears the pointer; other components' notifications pass
    // through the base class alone.
    if (operation == TOperation::opRemove && component == m_Partner)
      m_Partner = nullptr;
  }
  // Returned by non-const reference so that a test fills the list directly before writing.
  std::vector<std::string> &Notes() { return m_Notes; }
  const std::vector<TSample *> &Children() const { return m_Children; }

  bool HasParent() const override { return m_Parent != nullptr; }
  TComponent *GetParentComponent() const override { return m_Parent; }
  void SetParentComponent(TComponent *parent) override {
    // Only a TSample that has an owner is accepted as parent; any other parent leaves m_Parent
    // unchanged and the call has no effect.
    if (auto *sample = dynamic_cast<TSample *>(parent); sample && sample->Owner()) {
      m_Parent = sample;
      sample->m_Children.push_back(this);
    }
  }
  // The base class's children come first, then each attached sample in the order
  // SetParentComponent added it.
  void GetChildren(const std::function<void(TComponent &)> &proc, TComponent &root) override {
    TComponent::GetChildren(proc, root);
    for (TSample *child : m_Children)
      proc(*child);
  }
  // Notes is written as a count followed by that many strings, so {"a", "b"} gives 2, "a", "b".
  // Reading clears the list first, and a count of zero or less leaves it empty. The property is
  // stored only when the list is not empty.
  void DefineProperties(TFiler &filer) override {
    TComponent::DefineProperties(filer);
    filer.DefineProperty(
        "Notes",
        [this](TValueReader &reader) {
          m_Notes.clear();
          for (int64_t n = reader.ReadInteger(); n > 0; --n)
            m_Notes.push_back(reader.ReadString());
        },
        [this](TValueWriter &writer) {
          writer.WriteInteger(static_cast<int64_t>(m_Notes.size()));
          for (const std::string &note : m_Notes)
            writer.WriteString(note);
        },
        !m_Notes.empty());
  }
  TSamplePoint &Position() { return m_Position; }
  TCollection &Items() { return m_Items; }

  // Records the order of Loaded calls and what a reference looked like at that time.
  int LoadedCalls = 0;
  // True when the partner reference was already set at the moment Loaded ran.
  bool PartnerResolvedWhenLoaded = false;
  // Set by the Size setter to whether csLoading was on when the value was assigned.
  bool LoadingWhilePropertiesAreRead = false;
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCalls;
    // The partner is sampled on every Loaded call; a second call overwrites the first result.
    PartnerResolvedWhenLoaded = m_Partner != nullptr;
  }

  void PublishProperties(TPropertyPublisher &p) override {
    TComponent::PublishProperties(p);
    p.Property("Count", this, &TSample::Count, &TSample::SetCount).Default(0);
    p.Property("Big", this, &TSample::Big, &TSample::SetBig).Default(0);
    p.Property("Small", this, &TSample::Small, &TSample::SetSmall).Default(0);
    // The setter records the loading state before storing the value. Default(1.0f) matches
    // m_Size's initial value.
    p.Property("Size", this, &TSample::Size, [](TSample &s, float v) {
       s.LoadingWhilePropertiesAreRead = s.HasState(TComponentStateFlag::csLoading);
       s.SetSize(v);
     }).Default(1.0f);
    p.Property("Ratio", this, &TSample::Ratio, &TSample::SetRatio).Default(0.0);
    p.Property("Caption", this, &TSample::Caption, &TSample::SetCaption);
    p.Property("Enabled", this, &TSample::Enabled, &TSample::SetEnabled).Default(true);
    p.Property("Fruit", this, &TSample::Fruit, &TSample::SetFruit).Default(TFruit::frApple);
    p.Property("Basket", this, &TSample::Basket, &TSample::SetBasket).Default({});
    // No Default is given, since Partner is a reference to another component rather than a plain
    // value.
    p.Property("Partner", this, &TSample::Partner, &TSample::SetPartner);
    p.Object("Position", m_Position);
    p.Collection("Items", m_Items);
  }

private:
  int32_t m_Count = 0;
  int64_t m_Big = 0;
  uint8_t m_Small = 0;
  float m_Size = 1.0f;
  double m_Ratio = 0.0;
  std::string m_Caption;
  bool m_Enabled = true;
  TFruit m_Fruit = TFruit::frApple;
  TSet<TFruit> m_Basket;
  // Neither pointer owns its target: m_Partner is cleared by Notification, and m_Parent by the
  // parent's destructor.
  TSample *m_Partner = nullptr;
  TSample *m_Parent = nullptr;
  std::vector<TSample *> m_Children;
  std::vector<std::string> m_Notes;
  TSamplePoint m_Position;
  TCollection m_Items;
};

// A component of another class, to show references of the wrong class; its Loaded fails
// when asked to.
class TOther : public TComponent {
public:
  using TComponent::TComponent;
  // When true, Loaded throws after the base class's Loaded has already run.
  bool FailLoaded = false;
  void Loaded() override {
    TComponent::Loaded();
    if (FailLoaded)
      throw Exception("Loaded failed");
  }
  void PublishProperties(TPropertyPublisher &p) override {
    TComponent::PublishProperties(p);
    // Lambdas serve as getter and setter because FailLoaded is a plain public field with no
    // accessor methods.
    p.Property(
         "FailLoaded", this, [](const TOther &o) { return o.FailLoaded; }, [](TOther &o, bool v) { o.FailLoaded = v; })
        .Default(false);
  }
};

inline void RegisterSampleClasses() {
  // Only the two component classes are registered here; the point and the item are created by
  // their holders, the member and the item factory.
  RegisterClass<TSample>();
  RegisterClass<TOther>();
}

/*
 * Keeps the run-time class registry and the owning item lists of extensible collections. An item
 * links itself into its collection's m_Items when constructed and unlinks when destroyed, so Clear
 * nulls each item's owner before deleting it. WriteCollection names each item's class once and
 * then by position. ReadCollection resolves those names through the registry and rebuilds the
 * items with each class's Create factory, as Assign does.
 */
#include "geometry/xcollection.h"

#include "platform/exception.h"

#include <algorithm>
#include <typeinfo>

namespace {

constexpr const char *Unit = "XCollection";

// A function-local static, so the list is constructed on first use even when a class registers
// itself from another file's static initializer.
std::vector<const TXCollectionItemClass *> &ItemClassList() {
  static std::vector<const TXCollectionItemClass *> list;
  return list;
}

} // namespace

// Walks the Parent chain starting at this class, so a class inherits from itself; with C derived
// from B, C.InheritsFrom(B) is true and B.InheritsFrom(C) is false.
bool TXCollectionItemClass::InheritsFrom(const TXCollectionItemClass &other) const {
  for (const TXCollectionItemClass *c = this; c; c = c->Parent)
    if (c == &other)
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------

TXCollectionItem::TXCollectionItem(TXCollection *owner) : m_Owner(owner) {
  // An item made with a null owner joins no list, and no collection will delete it.
  if (m_Owner)
    m_Owner->m_Items.push_back(this);
}

TXCollectionItem::~TXCollectionItem() {
  if (m_Owner)
    std::erase(m_Owner->m_Items, this);
}

const TXCollectionItemClass &TXCollectionItem::StaticItemClass() {
  // The root description has no Parent and no Create, so Assign and ReadCollection refuse to build
  // a bare base item.
  static const TXCollectionItemClass itemClass = [] {
    TXCollectionItemClass c;
    c.ClassName = "TXCollectionItem";
    return c;
  }();
  return itemClass;
}

const TXCollectionItemClass &TXCollectionItem::ItemClass() const { return StaticItemClass(); }

void TXCollectionItem::Assign(const TPersistent *source) {
  if (const auto *item = dynamic_cast<const TXCollectionItem *>(source))
    SetName(item->Name());
  else
    TPersistent::Assign(source);
}

void TXCollectionItem::PublishProperties(TPropertyPublisher &publisher) {
  TPersistent::PublishProperties(publisher);
  publisher.Property("Name", this, &TXCollectionItem::Name, &TXCollectionItem::SetName);
}

void TXCollectionItem::SetName(const std::string &name) { m_Name = name; }

// Name() falls back to the class's DisplayName, so a reread item gets that text as a name of its
// own.
void TXCollectionItem::WriteItem(TValueWriter &writer) {
  writer.WriteInteger(0);
  writer.WriteString(Name());
}

void TXCollectionItem::ReadItem(TValueReader &reader) {
  Assert(reader.ReadInteger() == 0, "Assertion failure", Unit, __LINE__);
  SetName(reader.ReadString());
}

TPersistent *TXCollectionItem::GetOwner() const { return m_Owner; }

int TXCollectionItem::IndexInOwner() const {
  if (!m_Owner)
    return -1;
  const auto &items = m_Owner->m_Items;
  const auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

std::string TXCollectionItem::GetNamePath() const {
  if (!m_Owner)
    return TPersistent::GetNamePath();
  return m_Owner->GetNamePath() + "[" + std::to_string(IndexInOwner()) + "]";
}

// ---------------------------------------------------------------------------------------------

TXCollection::TXCollection(TPersistent *owner) : m_Owner(owner) {}

TXCollection::~TXCollection() { Clear(); }

const TXCollectionItemClass &TXCollection::BaseItemClass() const { return TXCollectionItem::StaticItemClass(); }

// Checks both directions against each present item. A new single-instance class is refused if a
// present item descends from it, and any new class is refused if it descends from a present
// single-instance class. An empty collection accepts every class.
bool TXCollection::AcceptsClass(const TXCollectionItemClass &itemClass) const {
  for (const TXCollectionItem *item : m_Items) {
    const TXCollectionItemClass &present = item->ItemClass();
    if (itemClass.SingleInstance && present.InheritsFrom(itemClass))
      return false;
    if (present.SingleInstance && itemClass.InheritsFrom(present))
      return false;
  }
  return true;
}

void TXCollection::Clear() {
  // Detached first, so that an item's destructor does not search a list being emptied.
  std::vector<TXCollectionItem *> items = std::move(m_Items);
  // A moved-from vector is valid but unspecified, so it is emptied explicitly before any item is
  // deleted.
  m_Items.clear();
  for (TXCollectionItem *item : items) {
    item->m_Owner = nullptr;
    delete item;
  }
}

void TXCollection::Assign(const TPersistent *source) {
  if (!source) {
    Clear();
    return;
  }
  const auto *other = dynamic_cast<const TXCollection *>(source);
  if (!other || typeid(*other) != typeid(*this)) {
    TPersistent::Assign(source);
    return;
  }
  // Returning before Clear matters: clearing would delete the very items about to be copied.
  if (other == this)
    return;
  Clear();
  for (const TXCollectionItem *item : other->m_Items) {
    const TXCollectionItemClass &itemClass = item->ItemClass();
    if (!itemClass.Create)
      throw EConvertError("Cannot copy an item of the abstract class " + itemClass.ClassName);
    // Create appends the new item to this collection, and Assign then copies the source item into
    // it; an abstract class throws, and the items copied so far are kept.
    itemClass.Create(this)->Assign(item);
  }
}

void TXCollection::CollectionLoaded() {
  for (TXCollectionItem *item : m_Items)
    item->ItemLoaded();
}

std::string TXCollection::GetNamePath() const {
  if (m_Owner) {
    const std::string ownerPath = m_Owner->GetNamePath();
    if (!ownerPath.empty())
      return ownerPath + ".XCollection";
  }
  return ClassName();
}

void TXCollection::WriteCollection(TValueWriter &writer) const {
  std::vector<const TXCollectionItemClass *> written;
  writer.WriteInteger(Count());
  for (TXCollectionItem *item : m_Items) {
    const TXCollectionItemClass &itemClass = item->ItemClass();
    // For items of classes A, B, A the class slots read "A", "B", 0: the third names A by its
    // position in written.
    const auto it = std::find(written.begin(), written.end(), &itemClass);
    if (it == written.end()) {
      writer.WriteString(itemClass.ClassName);
      written.push_back(&itemClass);
    } else {
      writer.WriteInteger(it - written.begin());
    }
    item->WriteItem(writer);
  }
}

void TXCollection::ReadCollection(TValueReader &reader) {
  Clear();
  std::vector<const TXCollectionItemClass *> classes;
  for (int64_t count = reader.ReadInteger(); count > 0; --count) {
    const TXCollectionItemClass *itemClass = nullptr;
    // The class slot is read as a string or an integer according to NextValue, matching the two
    // forms WriteCollection writes; classes grows in the same order as the writer's list.
    if (reader.NextValue() == TValueType::vaString) {
      const std::string name = reader.ReadString();
      itemClass = FindItemClass(name);
      if (!itemClass)
        throw AssertionFailure("Class " + name + " unknown. Add the relevant unit to your \"uses\".", Unit, __LINE__);
      classes.push_back(itemClass);
    } else {
      // An index that names no class read so far would point outside the list.
      const int64_t index = reader.ReadInteger();
      Assert(index >= 0 && index < static_cast<int64_t>(classes.size()), "Assertion failure", Unit, __LINE__);
      itemClass = classes[static_cast<std::size_t>(index)];
    }
    Assert(static_cast<bool>(itemClass->Create), "Class " + itemClass->ClassName + " cannot be created", Unit,
           __LINE__);
    // A stream must not put into a collection what the collection refuses (a behaviour among
    // effects, a second single-instance item).
    Assert(AcceptsClass(*itemClass), "Class " + itemClass->ClassName + " is not accepted by " + ClassName(), Unit,
           __LINE__);
    // Create appends the item before its data is read, so deleting it on failure also removes it
    // from m_Items through the item destructor.
    TXCollectionItem *item = itemClass->Create(this);
    try {
      item->ReadItem(reader);
    } catch (...) {
      delete item; // half read: the items before it stay
      throw;
    }
  }
}

void RegisterXCollectionItemClass(const TXCollectionItemClass &itemClass) {
  // Looked up by name, so the same object registered twice is a no-op, while a different object
  // under a taken name throws.
  const TXCollectionItemClass *present = FindItemClass(itemClass.ClassName);
  if (present == &itemClass)
    return;
  if (present)
    throw EFilerError("A class named " + itemClass.ClassName + " already exists");
  ItemClassList().push_back(&itemClass);
}

void UnregisterXCollectionItemClass(const TXCollectionItemClass &itemClass) { std::erase(ItemClassList(), &itemClass); }

const TXCollectionItemClass *FindItemClass(const std::string &className) {
  for (const TXCollectionItemClass *itemClass : ItemClassList())
    if (itemClass->ClassName == className)
      return itemClass;
  return nullptr;
}

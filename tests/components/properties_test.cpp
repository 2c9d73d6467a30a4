/*
 * Tests the property layer and the helpers around it. An object publishes its properties into a
 * TPropertyPublisher, and the resulting TPropertyInfo records give each property's kind, limits,
 * reference class and whether it is stored. The tests also cover how enumerations and TSet values
 * print and parse and how a TSet maps ordinals to bits. A TCollection subclass counts the change
 * reports that reach Update, including inside BeginUpdate/EndUpdate brackets and during Assign.
 * The class registry is checked for lookups by name, refused duplicate names and unregistering.
 */
#include "tests/support/sample_classes.h"

#include "platform/exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace {

// Publishes the object and returns the names whose IsStored() is true, in publication order.
// Object and collection properties are skipped, so a fresh TSample yields an empty vector.
std::vector<std::string> StoredNames(TPersistent &object) {
  TPropertyPublisher p;
  object.PublishProperties(p);
  std::vector<std::string> names;
  for (const TPropertyInfo &info : p.Properties())
    if (info.Kind != TPropertyKind::pkObject && info.Kind != TPropertyKind::pkCollection && info.IsStored())
      names.push_back(info.Name);
  return names;
}

// Each expected name must be published with the kind that its value type gives; SCOPED_TRACE names
// the failing property.
TEST(Properties, KindFollowsTheValueType) {
  TSample sample(nullptr);
  TPropertyPublisher p;
  sample.PublishProperties(p);
  const std::vector<std::pair<const char *, TPropertyKind>> expected = {
      {"Name", TPropertyKind::pkString},     {"Tag", TPropertyKind::pkInteger},
      {"Count", TPropertyKind::pkInteger},   {"Size", TPropertyKind::pkSingle},
      {"Ratio", TPropertyKind::pkDouble},    {"Caption", TPropertyKind::pkString},
      {"Enabled", TPropertyKind::pkBoolean}, {"Fruit", TPropertyKind::pkEnumeration},
      {"Basket", TPropertyKind::pkSet},      {"Partner", TPropertyKind::pkReference},
      {"Position", TPropertyKind::pkObject}, {"Items", TPropertyKind::pkCollection}};
  for (const auto &[name, kind] : expected) {
    SCOPED_TRACE(name);
    const TPropertyInfo *info = p.Find(name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, kind);
  }
  // Besides the kind, an integer property carries a Max bound and a reference property carries the
  // class name it points to.
  EXPECT_EQ(p.Find("Small")->Max, 255);
  EXPECT_EQ(p.Find("Partner")->ReferenceClass, "TSample");
}

// Each case applies one change to a fresh TSample and compares the resulting stored names, so only
// that change can make a property stored.
TEST(Properties, OnlyValuesThatDifferFromTheirDefaultAreStored) {
  struct Case {
    const char *what;
    std::function<void(TSample &)> change;
    std::vector<std::string> stored;
  };
  // Lives outside the table so the reference case, which captures by reference, points at an
  // object alive for the whole loop.
  TSample partner(nullptr);
  // The cases show the stored rule. Setting a value equal to its default stores nothing, and an
  // empty string is not stored. -0.0 for Ratio and NaN for Size are both stored, so the check
  // tells -0.0 apart from zero and never treats NaN as equal.
  const Case cases[] = {
      {"fresh object", [](TSample &) {}, {}},
      {"name is carried by the header", [](TSample &s) { s.SetName("Sample1"); }, {}},
      {"integer", [](TSample &s) { s.SetCount(-3); }, {"Count"}},
      {"single equal to default", [](TSample &s) { s.SetSize(1.0f); }, {}},
      {"negative zero differs from zero", [](TSample &s) { s.SetRatio(-0.0); }, {"Ratio"}},
      {"NaN differs from any default", [](TSample &s) { s.SetSize(NAN); }, {"Size"}},
      {"empty string is not stored", [](TSample &s) { s.SetCaption(""); }, {}},
      {"non-empty string", [](TSample &s) { s.SetCaption("x"); }, {"Caption"}},
      {"boolean", [](TSample &s) { s.SetEnabled(false); }, {"Enabled"}},
      {"enumeration", [](TSample &s) { s.SetFruit(TFruit::frPlum); }, {"Fruit"}},
      {"set", [](TSample &s) { s.SetBasket({TFruit::frPear}); }, {"Basket"}},
      {"reference", [&](TSample &s) { s.SetPartner(&partner); }, {"Partner"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new sample per case keeps earlier changes from leaking into later expectations.
    TSample sample(nullptr);
    c.change(sample);
    EXPECT_EQ(StoredNames(sample), c.stored);
  }
}

// TSamplePoint's stored predicate wins over the changed value, so X stays out of the list even
// after it is set to 5.
TEST(Properties, StoredPredicateOverridesTheValue) {
  TSamplePoint point;
  point.SetX(5);
  EXPECT_TRUE(StoredNames(point).empty()); // X travels inside the binary value only
}

// Enumerators print by name and sets print in ordinal order inside brackets, so {frPlum, frApple}
// gives "[frApple, frPlum]" and an empty set gives "[]". EnumValue matches names case-sensitively,
// so "frplum" finds nothing.
TEST(Properties, EnumerationsAndSetsPrintByName) {
  std::ostringstream out;
  out << TFruit::frPear << " " << TSet<TFruit>{TFruit::frPlum, TFruit::frApple} << " " << TSet<TFruit>{};
  EXPECT_EQ(out.str(), "frPear [frApple, frPlum] []");
  EXPECT_EQ(EnumValue<TFruit>("frPlum"), TFruit::frPlum);
  EXPECT_EQ(EnumValue<TFruit>("frplum"), std::nullopt);
}

// {frApple, frPlum} gives 0b101, so frApple is bit 0 and frPlum is bit 2. All() is 0b111, which is
// why FromBits masks 0xFF down to three bits. Here - is set difference and * is intersection.
TEST(Set, BitNIsOrdinalN) {
  const TSet<TFruit> set{TFruit::frApple, TFruit::frPlum};
  EXPECT_EQ(set.Bits(), 0b101u);
  EXPECT_EQ(TSet<TFruit>::FromBits(0xFFu).Bits(), 0b111u); // bits beyond the enumeration are dropped
  EXPECT_TRUE((set - TSet<TFruit>{TFruit::frApple}) == TSet<TFruit>{TFruit::frPlum});
  EXPECT_TRUE((set * TSet<TFruit>{TFruit::frPlum, TFruit::frPear}).Contains(TFruit::frPlum));
  EXPECT_EQ(TSet<TFruit>::All().Bits(), 0b111u);
}

// Counts the change reports that reach the collection.
class TCountingCollection : public TCollection {
public:
  // The factory makes Add create TSampleItem objects, which the later dynamic_cast and ItemsAs
  // rely on.
  explicit TCountingCollection(TPersistent *owner) : TCollection(owner, ItemFactory<TSampleItem>()) {}
  int Updates = 0;
  TCollectionItem *LastItem = nullptr;

protected:
  // Records how often a report arrives and with which item, so the test can see both the count and
  // whether a report covers the whole collection.
  void Update(TCollectionItem *item) override {
    ++Updates;
    LastItem = item;
  }
};

// Trace: the first Add reports at once (1). The two Adds and a Delete inside the bracket report
// nothing, and EndUpdate sends a single report with a null item (2). That leaves 1+2-1 = 2 items,
// re-indexed after the delete so item 1 reports index 1.
TEST(Collection, ChangesReachUpdateOnceOutsideUpdateBrackets) {
  TCountingCollection collection(nullptr);
  collection.Add();
  EXPECT_EQ(collection.Updates, 1);
  collection.BeginUpdate();
  collection.Add();
  collection.Add();
  collection.Delete(0);
  EXPECT_EQ(collection.Updates, 1);
  collection.EndUpdate();
  EXPECT_EQ(collection.Updates, 2);
  EXPECT_EQ(collection.LastItem, nullptr);
  ASSERT_EQ(collection.Count(), 2);
  EXPECT_EQ(collection.Items(1).Index(), 1);
  EXPECT_EQ(collection.Items(1).GetOwner(), &collection);

  TCountingCollection copy(nullptr);
  // A non-default weight on the source item lets the check below prove that Assign copies item
  // values and not just the item count.
  dynamic_cast<TSampleItem &>(collection.Items(0)).SetWeight(5);
  copy.Assign(&collection);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.ItemsAs<TSampleItem>(0).Weight(), 5);
  EXPECT_EQ(copy.Updates, 1); // one report for the whole copy
}

// Re-registering the same class does nothing, and FindClass throws EClassNotFound where GetClass
// returns null. Registering a different type under a taken name throws EFilerError, and the first
// entry keeps its type.
TEST(ClassRegistry, FindsRegisteredClassesAndRefusesATakenName) {
  RegisterSampleClasses();
  RegisterClass<TSample>(); // the same class again is harmless
  const TRegisteredClass &found = FindClass("TSample");
  auto made = found.CreateComponent(nullptr);
  EXPECT_EQ(made->ClassName(), "TSample");
  EXPECT_EQ(GetClass("TNothing"), nullptr);
  try {
    FindClass("TNothing");
    FAIL();
  } catch (const EClassNotFound &e) {
    EXPECT_EQ(e.Message(), "Class TNothing not found");
  }
  try {
    RegisterClass(TRegisteredClass{"TSample", typeid(TOther), nullptr, nullptr});
    FAIL();
  } catch (const EFilerError &e) {
    EXPECT_EQ(e.Message(), "A class named TSample already exists");
  }
  EXPECT_EQ(GetClass("TSample")->Type, std::type_index(typeid(TSample)));
}

// CreatePersistent builds the object without an owner. UnRegisterClass removes the entry, so later
// lookups return null.
TEST(ClassRegistry, PersistentClassesAreMadeWithoutOwner) {
  RegisterClass<TSamplePoint>();
  auto made = FindClass("TSamplePoint").CreatePersistent();
  EXPECT_NE(dynamic_cast<TSamplePoint *>(made.get()), nullptr);
  UnRegisterClass("TSamplePoint");
  EXPECT_EQ(GetClass("TSamplePoint"), nullptr);
}

} // namespace

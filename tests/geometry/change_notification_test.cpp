// Change reports climbing from coordinates and value objects to their owners, and the
// "Coordinates" binary value.
#include "components/description.h"
#include "components/filer.h"
#include "components/properties.h"
#include "geometry/coordinates.h"
#include "geometry/update_able.h"
#include "platform/exception.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

using enum TCoordinatesKind;

namespace {

using TLog = std::vector<std::string>;

// Labels a pointer for the event log: a gives aName, b gives bName, any other non-null pointer
// gives "other", and null gives "nullptr".
std::string NameOf(const TPersistent *p, const TPersistent *a, const char *aName, const TPersistent *b,
                   const char *bName) {
  return p == a ? aName : p == b ? bName : p ? "other" : "nullptr";
}

// A component that remembers who signalled it and passes nothing on.
class TCountingComponent : public TGLUpdateAbleComponent {
public:
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
  // Records the sender without calling the base class, so a report climbs no higher than this
  // component.
  void SignalChange(TPersistent *sender) override { Senders.push_back(sender); }
  std::vector<TPersistent *> Senders;
};

// The smallest scene object: a component that also takes its coordinates' reports directly.
class TFakeSceneObject : public TGLUpdateAbleComponent, public TGLNodeOwner {
public:
  explicit TFakeSceneObject(TComponent *owner) : TGLUpdateAbleComponent(owner) {}
  // Coordinates owned by this object report here rather than through SignalChange, and that split
  // is what the tests check.
  void CoordinatesChanged(TGLCoordinates &sender) override { CoordinatesSenders.push_back(&sender); }
  void MarkStructureChanged() override { ++StructureChanges; }
  void SignalChange(TPersistent *sender) override { SignalSenders.push_back(sender); }

  // Position is a point with W 1 and Direction a vector with W 0. Both are owned by this object,
  // so their setters report to it.
  TGLCoordinates Position{this, {0, 0, 0, 1}, ckPoint};
  TGLCoordinates Direction{this, {0, 0, 1, 0}, ckVector};
  // A value object that is not coordinates, so its reports arrive through SignalChange.
  TGLUpdateAbleObject Other{this};
  std::vector<TGLCoordinates *> CoordinatesSenders;
  std::vector<TPersistent *> SignalSenders;
  int StructureChanges = 0;
};

// Records what the coordinates declare and can feed a value back to their reader.
class TCaptureFiler : public TFiler {
public:
  // Written is cleared on every call and filled only when hasData is set. With Feed set, the
  // reader is called afterwards, which simulates loading that value.
  void DefineBinaryProperty(const std::string &name, const TBinaryReadProc &reader, const TBinaryWriteProc &writer,
                            bool hasData) override {
    Names.push_back(name);
    HasData = hasData;
    Written.clear();
    if (hasData)
      writer(Written);
    if (Feed)
      reader(*Feed);
  }
  // Records only the name, so Names lists every property a class declares, binary or not.
  void DefineProperty(const std::string &name, const TValuesReadProc &, const TValuesWriteProc &, bool) override {
    Names.push_back(name);
  }

  std::vector<std::string> Names;
  bool HasData = false;
  std::vector<uint8_t> Written;
  const std::vector<uint8_t> *Feed = nullptr;
};

// Each float's bits are shifted right by 0, 8, 16 and 24, low byte first, so four floats make 16
// bytes.
std::vector<uint8_t> LittleEndian(const TVector4 &v) {
  std::vector<uint8_t> bytes;
  for (float f : v)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(std::bit_cast<uint32_t>(f) >> shift));
  return bytes;
}

TEST(ReportChange, ClimbsObjectToObjectToComponentWithTheImmediateChildAsSender) {
  TLog log;
  TCountingComponent component(nullptr);
  TGLUpdateAbleObject middle(&component);
  // leaf is owned by middle, and middle by component: a chain of two value objects under a
  // component.
  TGLCoordinates leaf(&middle, {0, 0, 0, 0}, ckFree);
  middle.OnChange = [&](TPersistent *s) {
    log.push_back("middle.OnChange(" + NameOf(s, &middle, "middle", &leaf, "leaf") + ")");
  };
  leaf.OnChange = [&](TPersistent *s) {
    log.push_back("leaf.OnChange(" + NameOf(s, &middle, "middle", &leaf, "leaf") + ")");
  };

  leaf.SetX(5);

  ASSERT_EQ(component.Senders.size(), 1u);
  // The component sees middle, its immediate child, as the sender, never leaf itself.
  EXPECT_EQ(component.Senders[0], &middle);
  // Each level forwards first and raises its own event afterwards.
  EXPECT_EQ(log, (TLog{"middle.OnChange(middle)", "leaf.OnChange(leaf)"}));
}

TEST(ReportChange, WithoutOwnerRaisesNoOnChange) {
  TGLCoordinates orphan(nullptr, {0, 0, 0, 1}, ckPoint);
  int raised = 0;
  orphan.OnChange = [&](TPersistent *) { ++raised; };
  // With no owner, a setter still changes the values but reports to no one and raises no OnChange.
  orphan.SetPointXYZ(1, 2, 3);
  orphan.SetX(4);
  EXPECT_EQ(raised, 0);
  // SetPointXYZ kept W at 1, and SetX then changed only X.
  EXPECT_EQ(orphan.Values(), (TVector4{4, 2, 3, 1}));
}

// Each setter, even SetZ with the value Z already holds, reports exactly once to the owning scene
// object through CoordinatesChanged. No SignalChange follows, and the coordinates' own OnChange is
// not raised.
TEST(ReportChange, EverySetterReachesTheSceneObjectOnceAndNothingElse) {
  struct Case {
    const char *name;
    bool onDirection;
    void (*change)(TGLCoordinates &);
  };
  const Case cases[] = {
      {"SetX", false, [](TGLCoordinates &c) { c.SetX(1); }},
      {"SetY", false, [](TGLCoordinates &c) { c.SetY(1); }},
      {"SetZ to the same value", false, [](TGLCoordinates &c) { c.SetZ(0); }},
      {"SetComponent", false, [](TGLCoordinates &c) { c.SetComponent(2, 7); }},
      {"SetPointXYZ", false, [](TGLCoordinates &c) { c.SetPointXYZ(1, 2, 3); }},
      {"SetFromVector4", false,
       [](TGLCoordinates &c) {
         c.SetFromVector4({1, 2, 3, 4});
       }},
      {"SetVectorXYZ", true, [](TGLCoordinates &c) { c.SetVectorXYZ(1, 0, 0); }},
      {"SetVectorXYZW", true, [](TGLCoordinates &c) { c.SetVectorXYZW(0, 1, 0, 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TFakeSceneObject object(nullptr);
    // The vector setters must target Direction, because on a point they are refused.
    TGLCoordinates &target = c.onDirection ? object.Direction : object.Position;
    int onChange = 0;
    target.OnChange = [&](TPersistent *) { ++onChange; };
    c.change(target);
    EXPECT_EQ(object.CoordinatesSenders, std::vector<TGLCoordinates *>{&target});
    EXPECT_TRUE(object.SignalSenders.empty());
    EXPECT_EQ(onChange, 0);
  }
}

TEST(ReportChange, OtherValueObjectsOfASceneObjectSignalIt) {
  TFakeSceneObject object(nullptr);
  // The value object names itself as the sender, and the scene object receives it through
  // SignalChange.
  object.Other.ReportChange(&object.Other);
  EXPECT_EQ(object.SignalSenders, std::vector<TPersistent *>{&object.Other});
  EXPECT_TRUE(object.CoordinatesSenders.empty());
}

// Direct value writes, Assign, ResetDefault and NormalizeValues change the values without any
// report.
TEST(ReportChange, SilentOperationsDoNotReport) {
  TFakeSceneObject object(nullptr);
  TGLCoordinates source(nullptr, {9, 8, 7, 6}, ckFree);
  object.Position.DirectValues() = {1, 2, 3, 1};
  object.Position.DirectValues()[0] = 5;
  object.Position.Assign(&source);
  object.Position.ResetDefault({0, 0, 0, 1});
  object.Direction.DirectValues() = {0, 3, 4, 0};
  object.Direction.NormalizeValues();
  EXPECT_TRUE(object.CoordinatesSenders.empty());
  // {0, 3, 4, 0} has length 5, so normalizing gives {0, 0.6, 0.8, 0}.
  EXPECT_EQ(object.Direction.Values(), (TVector4{0, 0.6f, 0.8f, 0}));
}

TEST(ReportChange, ReachesTheOwnerWithoutAllocating) {
  TFakeSceneObject object(nullptr);
  TCountingComponent component(nullptr);
  TGLUpdateAbleObject middle(&component);
  TGLCoordinates leaf(&middle, {0, 0, 0, 0}, ckFree);
  // Reserving ahead keeps the recording vectors from allocating inside the measured loop.
  object.CoordinatesSenders.reserve(16);
  component.Senders.reserve(16);
  const long before = AllocationCount();
  for (int i = 0; i < 8; ++i) {
    object.Position.SetZ(static_cast<float>(i));
    leaf.SetComponent(1, static_cast<float>(i));
  }
  EXPECT_EQ(AllocationCount(), before);
  // The probe allocation proves the counter works, so the earlier equality is not the result of a
  // counter that never moves.
  auto probe = std::make_unique<int>(0);
  EXPECT_GT(AllocationCount(), before) << "the counter sees allocations";
  EXPECT_EQ(object.CoordinatesSenders.size(), 8u);
  EXPECT_EQ(component.Senders.size(), 8u);
}

TEST(SignalChange, ClimbsToAnUpdateAbleOwnerOnly) {
  TComponent plainOwner(nullptr);
  auto *stray = plainOwner.CreateComponent<TGLUpdateAbleComponent>();
  // An owner that is a plain TComponent cannot take the report, and the call throws EInvalidCast.
  EXPECT_THROW(stray->SignalChange(stray), EInvalidCast);

  TCountingComponent owner(nullptr);
  auto *child = owner.CreateComponent<TGLUpdateAbleComponent>();
  // The owner receives the child as the sender even when the child passed nullptr.
  child->SignalChange(nullptr);
  EXPECT_EQ(owner.Senders, std::vector<TPersistent *>{child});

  TGLUpdateAbleComponent alone(nullptr);
  // A component with no owner ignores the signal without throwing.
  EXPECT_NO_THROW(alone.SignalChange(&alone));
}

TEST(DropFreeNotification, ForgetsTheRequestAndTellsThisComponent) {
  struct TWatcher : TGLCadenceAbleComponent {
    using TGLCadenceAbleComponent::TGLCadenceAbleComponent;
    void Notification(TComponent *component, TOperation operation) override {
      if (operation == TOperation::opRemove)
        Removed.push_back(component);
    }
    std::vector<TComponent *> Removed;
  };
  TWatcher watcher(nullptr);
  auto target = std::make_unique<TWatcher>(nullptr);
  TWatcher *targetPtr = target.get();
  watcher.FreeNotification(targetPtr);
  // Dropping the request sends opRemove to the watcher itself right away.
  watcher.DropFreeNotification(targetPtr);
  EXPECT_EQ(watcher.Removed, std::vector<TComponent *>{targetPtr});
  target.reset();
  // No second notice when the target goes away: the request was withdrawn.
  EXPECT_EQ(watcher.Removed.size(), 1u);
}

TEST(Coordinates, SetFromVector4ForcesWByKind) {
  struct Case {
    TCoordinatesKind kind;
    TVector4 expected;
  };
  // SetFromVector4 forces W to 1 for a point and to 0 for a vector, while free coordinates keep
  // the given 7. The constructor stores defaults as given, even W 5 on a point.
  for (const Case &c : {Case{ckPoint, {1, 2, 3, 1}}, Case{ckVector, {1, 2, 3, 0}}, Case{ckFree, {1, 2, 3, 7}}}) {
    SCOPED_TRACE(EnumName(c.kind));
    TGLCoordinates coordinates(nullptr, {0, 0, 0, 5}, c.kind);
    EXPECT_EQ(coordinates.Values(), (TVector4{0, 0, 0, 5})) << "defaults are stored as given";
    coordinates.SetFromVector4({1, 2, 3, 7});
    EXPECT_EQ(coordinates.Values(), c.expected);
  }
}

TEST(Coordinates, WrongKindSettersFailAndKeepTheValues) {
  struct Case {
    const char *name;
    TCoordinatesKind kind;
    void (*set)(TGLCoordinates &);
  };
  const Case cases[] = {
      {"SetVectorXYZ on a point", ckPoint, [](TGLCoordinates &c) { c.SetVectorXYZ(1, 2, 3); }},
      {"SetVectorXYZW on a point", ckPoint, [](TGLCoordinates &c) { c.SetVectorXYZW(1, 2, 3, 0); }},
      {"SetPointXYZ on a vector", ckVector, [](TGLCoordinates &c) { c.SetPointXYZ(1, 2, 3); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TFakeSceneObject object(nullptr);
    TGLCoordinates &target = c.kind == ckPoint ? object.Position : object.Direction;
    const TVector4 before = target.Values();
    try {
      c.set(target);
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed &e) {
      // rfind(prefix, 0) can only match at position 0, so comparing its result with 0 tests that
      // the message starts with the prefix.
      EXPECT_EQ(e.Message().rfind("Assertion failure (GLMisc, line ", 0), 0u) << e.Message();
    }
    // A refused setter leaves the values untouched and reports nothing.
    EXPECT_EQ(target.Values(), before);
    EXPECT_TRUE(object.CoordinatesSenders.empty());
  }
  // The other setters of each kind are fine.
  TGLCoordinates free(nullptr, {}, ckFree);
  EXPECT_NO_THROW(free.SetVectorXYZ(1, 2, 3));
  EXPECT_NO_THROW(free.SetPointXYZ(1, 2, 3));
}

TEST(Coordinates, AssignCopiesValuesOnlyAndRefusesOtherSources) {
  TGLCoordinates source(nullptr, {1, 2, 3, 4}, ckFree);
  TGLCoordinates target(nullptr, {0, 0, 1, 0}, ckVector);
  // Assign copies the four values only: the target keeps its own kind and defaults, and W is not
  // forced.
  target.Assign(&source);
  EXPECT_EQ(target.Values(), (TVector4{1, 2, 3, 4}));
  EXPECT_EQ(target.Kind(), ckVector);
  EXPECT_EQ(target.Defaults(), (TVector4{0, 0, 1, 0}));
  TGLUpdateAbleObject notCoordinates(nullptr);
  EXPECT_THROW(target.Assign(&notCoordinates), EConvertError);
  // A source that is not coordinates, or null, is refused with EConvertError.
  EXPECT_THROW(target.Assign(nullptr), EConvertError);
}

TEST(Coordinates, LengthAndSameAsUseAllFourComponents) {
  TGLCoordinates c(nullptr, {0, 3, 0, 4}, ckFree);
  // All four components count: √(0 + 9 + 0 + 16) = 5.
  EXPECT_FLOAT_EQ(c.ValuesLength(), 5);
  EXPECT_TRUE(c.SameAs({0, 3, 0, 4}));
  // SameAs compares bits, so -0 differs from 0 even though the two compare equal as floats.
  EXPECT_FALSE(c.SameAs({-0.0f, 3, 0, 4}));
}

TEST(Coordinates, PublishedComponentsWriteThroughTheSetterAndAreNeverStored) {
  TFakeSceneObject object(nullptr);
  object.Position.SetPointXYZ(1, 2, 3);
  // Clears the reports from SetPointXYZ, so that only the three property writes are counted.
  object.CoordinatesSenders.clear();
  TPropertyPublisher publisher;
  object.Position.PublishProperties(publisher);
  for (const char *name : {"X", "Y", "Z"}) {
    SCOPED_TRACE(name);
    const TPropertyInfo *info = publisher.Find(name);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsStored());
    // Each published component writes through its setter, so X, Y and Z each report once, and none
    // of them is stored.
    info->Set(TPropertyValue(9.0f));
  }
  // W is not published, so it keeps the 1 set earlier.
  EXPECT_EQ(publisher.Find("W"), nullptr);
  EXPECT_EQ(object.Position.Values(), (TVector4{9, 9, 9, 1}));
  EXPECT_EQ(object.CoordinatesSenders.size(), 3u);
}

// The binary value is written only when its bits differ from the defaults. -0 counts as a change,
// a bulk write counts even without a report, and a value set back to the default is not written.
TEST(CoordinatesValue, IsWrittenOnlyWhenTheBitsDifferFromTheDefaults) {
  struct Case {
    const char *name;
    void (*change)(TGLCoordinates &);
    bool written;
  };
  const Case cases[] = {
      {"never changed", [](TGLCoordinates &) {}, false},
      {"X set to 0", [](TGLCoordinates &c) { c.SetComponent(0, 0); }, false},
      {"X set to -0", [](TGLCoordinates &c) { c.SetComponent(0, -0.0f); }, true},
      {"bulk write of Y", [](TGLCoordinates &c) { c.DirectValues()[1] = 2; }, true},
      {"changed and changed back",
       [](TGLCoordinates &c) {
         c.SetX(3);
         c.SetX(0);
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TGLCoordinates coordinates(nullptr, {0, 0, 0, 1}, ckPoint);
    c.change(coordinates);
    TCaptureFiler filer;
    coordinates.DefineProperties(filer);
    EXPECT_EQ(filer.Names, std::vector<std::string>{"Coordinates"});
    EXPECT_EQ(filer.HasData, c.written);
    if (c.written) {
      // The written bytes must be the current values, encoded little-endian.
      EXPECT_EQ(filer.Written, LittleEndian(coordinates.Values()));
    }
  }
}

TEST(CoordinatesValue, IsSixteenLittleEndianBytes) {
  TGLCoordinates coordinates(nullptr, {0, 0, 0, 1}, ckPoint);
  // W stays 1, so the expected bytes hold X, Y, Z and W, four bytes each.
  coordinates.SetPointXYZ(1, -2, 0.5f);
  TCaptureFiler filer;
  coordinates.DefineProperties(filer);
  EXPECT_EQ(filer.Written, (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, //
                                                 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F}));
}

// A stored value is taken as it is: a vector gets W 1 and no report is sent. Only the later
// SetFromVector4 forces W back to 0.
TEST(CoordinatesValue, IsReadAsStoredWithoutReportOrForcedW) {
  TFakeSceneObject object(nullptr);
  const std::vector<uint8_t> stored = LittleEndian({0, 1, 0, 1});
  TCaptureFiler filer;
  filer.Feed = &stored;
  object.Direction.DefineProperties(filer);
  EXPECT_EQ(object.Direction.Values(), (TVector4{0, 1, 0, 1}));
  EXPECT_TRUE(object.CoordinatesSenders.empty());
  object.Direction.SetFromVector4(object.Direction.Values());
  EXPECT_EQ(object.Direction.W(), 0);
}

} // namespace

// A component publishing two coordinates the way scene objects do; outside the anonymous
// namespace, because a description names its class.
class TPlacedComponent : public TFakeSceneObject {
public:
  using TFakeSceneObject::TFakeSceneObject;
  // Publishing the two coordinates as nested objects makes a description write them as
  // Position.Coordinates and Direction.Coordinates.
  void PublishProperties(TPropertyPublisher &p) override {
    TFakeSceneObject::PublishProperties(p);
    p.Object("Position", Position);
    p.Object("Direction", Direction);
  }
};

namespace {

TEST(CoordinatesValue, RoundTripsThroughADescription) {
  TPlacedComponent written(nullptr);
  written.SetName("Placed1");
  written.Position.SetX(-0.0f);
  written.Direction.DirectValues() = {0, 1, 0, 1};
  const std::string text = WriteDescription(written);
  EXPECT_NE(text.find("Position.Coordinates = {0000008000000000000000000000803F}"), std::string::npos) << text;
  EXPECT_NE(text.find("Direction.Coordinates = {000000000000803F000000000000803F}"), std::string::npos) << text;
  // X, Y and Z are not stored, so none of them appears in the text.
  EXPECT_EQ(text.find(".X"), std::string::npos) << text;

  TPlacedComponent read(nullptr);
  // Reads the text into an existing component. The values arrive without reports, and -0 survives
  // as its own bits.
  ReadDescription(text, read);
  EXPECT_TRUE(read.Position.SameAs({-0.0f, 0, 0, 1}));
  EXPECT_EQ(read.Direction.Values(), (TVector4{0, 1, 0, 1})) << "reading does not force W";
  EXPECT_TRUE(read.CoordinatesSenders.empty());

  TPlacedComponent untouched(nullptr);
  untouched.SetName("Placed1");
  // Coordinates still at their defaults write no Coordinates line at all.
  EXPECT_EQ(WriteDescription(untouched).find("Coordinates"), std::string::npos);
}

TEST(CoordinatesValue, OfTheWrongSizeIsRefused) {
  TGLCoordinates coordinates(nullptr, {0, 0, 0, 1}, ckPoint);
  const std::vector<uint8_t> shortValue(12, 0);
  TCaptureFiler filer;
  filer.Feed = &shortValue;
  // A 12-byte value is refused with EFilerError, and the coordinates keep their values.
  EXPECT_THROW(coordinates.DefineProperties(filer), EFilerError);
  EXPECT_EQ(coordinates.Values(), (TVector4{0, 0, 0, 1}));
}

} // namespace

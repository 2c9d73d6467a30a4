/*
 * Checks TXCollection, which holds items of registered item classes and owns them. The tests write
 * and read it through a TValueList stream, refuse malformed streams, name items by default, and
 * take deleted items out. They also check single-instance classes, Assign and name paths, and a
 * round trip inside an object description. The fixture registers the sample classes before each
 * test and unregisters TItemA and TItemB afterwards, so no registration carries over to the next
 * test.
 */
#include "tests/support/xcollection_samples.h"

#include "geometry/xcollection.h"

#include "components/classregistry.h"
#include "components/description.h"
#include "components/valuelist.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

namespace {

class XCollection : public ::testing::Test {
protected:
  void SetUp() override { RegisterXCollectionSamples(); }
  void TearDown() override {
    UnregisterXCollectionItemClass(TItemA::StaticItemClass());
    UnregisterXCollectionItemClass(TItemB::StaticItemClass());
  }
};

std::string Dump(const TValueList &list) { return list.ToText(); }

TEST_F(XCollection, ClassNameIsWrittenOnFirstUseThenItsIndex) {
  TXCollection collection(nullptr);
  collection.Add<TItemA>().Data = 1;
  collection.Add<TItemB>().Data = "b";
  auto &third = collection.Add<TItemA>();
  third.Data = 3;
  third.SetName("Third");
  TValueList stream;
  collection.WriteCollection(stream);
  // The stream starts with the count of 3. TItemA's class name is written on its first use and is
  // followed by version 0, the name 'Item A' and the data 1. TItemB is written the same way. The
  // third item is a TItemA again, so it is written as class index 0, then version 0, its name and
  // 3.
  EXPECT_EQ(Dump(stream), "3 'TItemA' 0 'Item A' 1 'TItemB' 0 'Item B' 'b' 0 0 'Third' 3");

  TXCollection copy(nullptr);
  copy.ReadCollection(stream);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(dynamic_cast<TItemA &>(copy.Items(0)).Data, 1);
  EXPECT_EQ(dynamic_cast<TItemB &>(copy.Items(1)).Data, "b");
  EXPECT_EQ(copy.Items(2).Name(), "Third");
  EXPECT_EQ(dynamic_cast<TItemA &>(copy.Items(2)).Data, 3);
  copy.CollectionLoaded();
  // CollectionLoaded makes exactly one loaded call on the third item.
  EXPECT_EQ(dynamic_cast<TItemA &>(copy.Items(2)).LoadedCalls, 1);
}

TEST_F(XCollection, ReadingAnEmptyStreamClearsAndLooksUpNoClass) {
  TXCollection collection(nullptr);
  collection.Add<TItemA>();
  // With TItemA unregistered, any class look-up would throw. The read succeeding shows that a
  // count of 0 looks up nothing.
  UnregisterXCollectionItemClass(TItemA::StaticItemClass()); // a look-up would now fail
  TValueList stream;
  stream.WriteInteger(0);
  collection.ReadCollection(stream);
  EXPECT_EQ(collection.Count(), 0);
  // The read clears the old item and consumes the whole stream.
  EXPECT_EQ(stream.NextValue(), TValueType::vaNull);
}

TEST_F(XCollection, MalformedStreamsAreFailedAssertionsAndKeepTheItemsBefore) {
  struct Case {
    const char *what;
    std::function<void(TValueList &)> write;
    const char *message; // without the line number
  };
  // Each stream holds a valid first item, a TItemA named 'a' with data 1, and then a bad second
  // one.
  const Case cases[] = {
      {"unknown class",
       [](TValueList &s) {
         s.WriteInteger(2);
         s.WriteString("TItemA");
         s.WriteInteger(0);
         s.WriteString("a");
         s.WriteInteger(1);
         // A class name that is not registered.
         s.WriteString("TGhost");
       },
       "Class TGhost unknown. Add the relevant unit to your \"uses\". (XCollection, line "},
      {"item version other than 0",
       [](TValueList &s) {
         s.WriteInteger(2);
         s.WriteString("TItemA");
         s.WriteInteger(0);
         s.WriteString("a");
         s.WriteInteger(1);
         s.WriteInteger(0);
         // Class index 0 is valid, but the item version that follows is 1, not 0.
         s.WriteInteger(1);
         s.WriteString("b");
         s.WriteInteger(2);
       },
       "Assertion failure (XCollection, line "},
      {"class index never written",
       [](TValueList &s) {
         s.WriteInteger(2);
         s.WriteString("TItemA");
         s.WriteInteger(0);
         s.WriteString("a");
         s.WriteInteger(1);
         // Class index 1 is used, but only index 0 has been written so far.
         s.WriteInteger(1);
       },
       "Assertion failure (XCollection, line "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TXCollection collection(nullptr);
    TValueList stream;
    c.write(stream);
    try {
      collection.ReadCollection(stream);
      ADD_FAILURE() << "accepted";
    } catch (const EAssertionFailed &e) {
      EXPECT_TRUE(e.Message().starts_with(c.message)) << e.Message();
    }
    // Items read before the failure stay in the collection.
    ASSERT_EQ(collection.Count(), 1);
    EXPECT_EQ(dynamic_cast<TItemA &>(collection.Items(0)).Data, 1);
  }
}

TEST_F(XCollection, AnItemIsNamedAfterItsClassHoweverItIsMade) {
  TXCollection collection(nullptr);
  auto *direct = new TSingleChild(&collection); // owned by the collection from here
  TItemB alone(nullptr);
  // An item with no name of its own takes the text of its class, whether it is created with an
  // owner, without one, or through Add.
  EXPECT_EQ(direct->Name(), "Single child");
  EXPECT_EQ(alone.Name(), "Item B");
  EXPECT_EQ(collection.Add<TItemA>().Name(), "Item A");
  direct->SetName("");
  EXPECT_EQ(direct->Name(), ""); // a name of its own, even an empty one
}

TEST_F(XCollection, DestroyingAnItemTakesItOutAndClearDestroysAll) {
  TXCollection collection(nullptr);
  auto *first = &collection.Add<TItemA>();
  auto &second = collection.Add<TItemB>();
  EXPECT_EQ(second.IndexInOwner(), 1);
  // Deleting an item takes it out of its owner, and the items after it move down one index.
  delete first;
  ASSERT_EQ(collection.Count(), 1);
  EXPECT_EQ(&collection.Items(0), &second);
  EXPECT_EQ(second.IndexInOwner(), 0);

  collection.Add<TItemA>();
  // The counter is reset after the earlier delete, so it counts only what Clear destroys.
  TItemA::Destroyed = 0;
  collection.Clear();
  EXPECT_EQ(collection.Count(), 0);
  EXPECT_EQ(TItemA::Destroyed, 1);
}

TEST_F(XCollection, SingleInstanceClassesExcludeTheirFamily) {
  TXCollection collection(nullptr);
  EXPECT_TRUE(collection.AcceptsClass(TSingle::StaticItemClass()));
  // After one TSingle is added, neither TSingle nor its descendants are accepted. Unrelated
  // classes still are.
  collection.Add<TSingle>();
  EXPECT_FALSE(collection.AcceptsClass(TSingle::StaticItemClass()));
  EXPECT_FALSE(collection.AcceptsClass(TSingleChild::StaticItemClass())); // descends from a present single
  EXPECT_TRUE(collection.AcceptsClass(TItemA::StaticItemClass()));

  TXCollection other(nullptr);
  other.Add<TSingleChild>();
  EXPECT_FALSE(other.AcceptsClass(TSingle::StaticItemClass())); // a descendant of it is present
  EXPECT_EQ(TSingleChild::StaticItemClass().DisplayDescription, "Only one per collection"); // inherited
  EXPECT_EQ(TItemA::StaticItemClass().DisplayDescription, "Item A");
  EXPECT_EQ(TItemB::StaticItemClass().Category, "Tests");
}

TEST_F(XCollection, AssignCopiesItemsOfTheSameClassesAndNamePathsFollowTheOwner) {
  THolder holder(nullptr);
  holder.SetName("Cube1");
  holder.Items().Add<TItemB>().SetName("Spin");
  TXCollection copy(nullptr);
  copy.Assign(&holder.Items());
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_NE(dynamic_cast<TItemB *>(&copy.Items(0)), nullptr);
  EXPECT_EQ(copy.Items(0).Name(), "Spin");
  // An owned collection's item path is the owner's name, then "XCollection" and the item's index.
  // A collection with no owner gives its class name.
  EXPECT_EQ(holder.Items().Items(0).GetNamePath(), "Cube1.XCollection[0]");
  EXPECT_EQ(copy.GetNamePath(), "TXCollection");
  // Assigning from null empties the collection.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST_F(XCollection, TravelsInsideADescription) {
  THolder holder(nullptr);
  holder.SetName("Holder1");
  holder.Items().Add<TItemA>().Data = 7;
  holder.Items().Add<TItemB>().Data = "\xC0";
  const std::string text = WriteDescription(holder);
  EXPECT_EQ(text, "object Holder1: THolder\n"
                  "  ItemsData = (2 'TItemA' 0 'Item A' 7 'TItemB' 0 'Item B' #192)\n"
                  "end\n");
  auto read = CreateFromDescription(text);
  auto &items = dynamic_cast<THolder &>(*read).Items();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(dynamic_cast<TItemA &>(items.Items(0)).Data, 7);
  EXPECT_EQ(dynamic_cast<TItemB &>(items.Items(1)).Data, "\xC0");

  try {
    CreateFromDescription("object Holder1: THolder\n  ItemsData = (1 'TGhost' 0 'x')\nend\n");
    FAIL();
  } catch (const EReadError &e) {
    // The stream's error comes back as an EReadError. Its message starts with the description line
    // and the property name, followed by the inner message.
    EXPECT_TRUE(e.Message().starts_with("Line 2: cannot read ItemsData: Class TGhost unknown.")) << e.Message();
  }
}

} // namespace

/*
 * Checks TSingleList, a float list whose capacity grows in steps of 16. The tests cover SetCount
 * padding with zeros, SetCapacity dropping items, failed assertions, Assign and ExchangeItems.
 * They also check SortParallel, which sorts an inclusive index range of a TSingleList in ascending
 * order and makes the same moves in a parallel partner vector.
 */
#include "geometry/vector_lists.h"

#include "platform/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the first Count floats of the raw buffer into a vector, so that whole lists can be
// compared.
std::vector<float> Values(const TSingleList &list) { return {list.List(), list.List() + list.Count()}; }

TEST(SingleList, GrowsBySixteenItems) {
  TSingleList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(list.Add(static_cast<float>(i)), i);
    // Item i is 0-based. Capacity stays 16 while i < 16, becomes 32 when i reaches 16 and 48 when
    // i reaches 32, so the buffer grows only when it is full.
    const int expectedCapacity = i < 16 ? 16 : i < 32 ? 32 : 48;
    EXPECT_EQ(list.Capacity(), expectedCapacity) << "after " << i + 1 << " items";
  }
  EXPECT_EQ(list.Count(), 33);
  EXPECT_EQ(list.Items(16), 16);
  EXPECT_EQ(list.Items(32), 32);
}

TEST(SingleList, SetCountAppendsZerosAndKeepsTheCapacityWhenShrinking) {
  TSingleList list;
  list.SetCount(5);
  EXPECT_EQ(Values(list), std::vector<float>(5, 0.0f));
  // SetCount sets the capacity to exactly the count, 5, not to a step of 16.
  EXPECT_EQ(list.Capacity(), 5);
  list.SetItems(3, 7);
  list.SetCount(2);
  EXPECT_EQ(list.Capacity(), 5);
  // Growing again zeroes what was dropped instead of bringing the old value back.
  list.SetCount(4);
  EXPECT_EQ(Values(list), (std::vector<float>{0, 0, 0, 0}));
}

// The list holds one item before the bad call, so the test can show that the failure leaves it
// untouched.
TEST(SingleList, NegativeCountIsAFailedAssertionAndChangesNothing) {
  TSingleList list;
  list.Add(1);
  try {
    list.SetCount(-1);
    FAIL() << "no exception";
  } catch (const EAssertionFailed &e) {
    const std::string prefix = "Assertion failure (VectorLists, line ";
    EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
    // The message is the prefix followed by a positive line number and a closing parenthesis.
    EXPECT_GT(std::stoi(e.Message().substr(prefix.size())), 0) << e.Message();
    EXPECT_EQ(e.Message().back(), ')');
  }
  EXPECT_EQ(Values(list), (std::vector<float>{1}));
}

TEST(SingleList, ShrinkingTheCapacityBelowTheCountDropsItems) {
  TSingleList list;
  for (float v : {1.0f, 2.0f, 3.0f})
    list.Add(v);
  // Shrinking the capacity from 3 to 2 discards the third item.
  list.SetCapacity(2);
  EXPECT_EQ(Values(list), (std::vector<float>{1, 2}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  // Clear also frees the buffer, so List() returns null.
  EXPECT_EQ(list.List(), nullptr);
}

TEST(SingleList, AssignCopiesCountGrowthAndValues) {
  TSingleList source;
  for (float v : {4.0f, 5.0f, 6.0f})
    source.Add(v);
  TSingleList copy;
  for (int i = 0; i < 20; ++i)
    copy.Add(-1);
  copy.Assign(&source);
  EXPECT_EQ(Values(copy), (std::vector<float>{4, 5, 6}));
  // The target had room for 32 items, but it ends with the source's count of 3 as capacity and
  // takes the source's growth step of 16.
  EXPECT_EQ(copy.Capacity(), 3);
  EXPECT_EQ(copy.GrowthDelta(), 16);

  // Assigning a list to itself leaves its values as they were.
  copy.Assign(&copy);
  EXPECT_EQ(Values(copy), (std::vector<float>{4, 5, 6}));

  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(copy.Capacity(), 0);

  TPersistent other;
  // A TPersistent that is not a TSingleList throws EConvertError.
  EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST(SingleList, ExchangeItems) {
  TSingleList list;
  for (float v : {1.0f, 2.0f, 3.0f})
    list.Add(v);
  list.ExchangeItems(0, 2);
  // Exchanging an item with itself has no effect.
  list.ExchangeItems(1, 1);
  EXPECT_EQ(Values(list), (std::vector<float>{3, 2, 1}));
}

TEST(SortParallel, SortsValuesAndMovesPartnersAlong) {
  struct Case {
    std::vector<float> values;
    std::string partners, sortedPartners;
  };
  // Each partner letter gives the original index of its value ('a' is 0). The last case sorts two
  // 3s, and their order is not fixed, so only the pairing is checked for it.
  const Case cases[] = {
      {{3, 1, 2}, "abc", "bca"},
      {{2, 1}, "ab", "ba"},
      {{1, 2}, "ab", "ab"},
      {{5}, "a", "a"},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, "abcdefghij", "jihgfedcba"},
      {{0.5f, -1, 7, 3, 3, -2, 10, 0}, "abcdefgh", ""}, // ties: only the pairing is checked
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.partners);
    TSingleList values;
    for (float v : c.values)
      values.Add(v);
    std::vector<char> partners(c.partners.begin(), c.partners.end());
    // Both bounds are inclusive, so Count − 1 is the last index.
    SortParallel(0, values.Count() - 1, values, partners);

    std::vector<float> expected = c.values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(values), expected);
    if (!c.sortedPartners.empty()) {
      EXPECT_EQ(std::string(partners.begin(), partners.end()), c.sortedPartners);
    }
    // Whatever order ties end in, each value must still sit beside the partner it started with.
    for (size_t i = 0; i < partners.size(); ++i)
      EXPECT_EQ(values.Items(static_cast<int32_t>(i)), c.values[partners[i] - 'a']) << "pair " << i;
  }
}

TEST(SortParallel, PartnersMayBeOwningPointers) {
  TSingleList values;
  std::vector<std::unique_ptr<int>> owners;
  for (int v : {30, 10, 20}) {
    values.Add(static_cast<float>(v));
    owners.push_back(std::make_unique<int>(v));
  }
  // The partners here are move-only. Because this compiles, SortParallel moves them without
  // copying, and each pointer stays with its value.
  SortParallel(0, 2, values, owners);
  EXPECT_EQ((std::vector<int>{*owners[0], *owners[1], *owners[2]}), (std::vector<int>{10, 20, 30}));
}

TEST(SortParallel, SortsOnlyTheGivenRange) {
  TSingleList values;
  for (float v : {9.0f, 3.0f, 2.0f, 1.0f, 0.0f})
    values.Add(v);
  std::vector<int> partners{0, 1, 2, 3, 4};
  // Only indices 1 to 3 are sorted: 3, 2, 1 becomes 1, 2, 3, and the partners 1, 2, 3 become 3, 2,
  // 1. The 9 and the 0 at the ends stay where they are.
  SortParallel(1, 3, values, partners);
  EXPECT_EQ(Values(values), (std::vector<float>{9, 1, 2, 3, 0}));
  EXPECT_EQ(partners, (std::vector<int>{0, 3, 2, 1, 4}));
}

} // namespace

// The scoped helpers every layer uses: the update bracket and the flag.
#include "components/scoped_flag.h"
#include "components/update_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A bracket target whose closing report fails when told to.
struct TCountingTarget {
  int Open = 0;
  int Reports = 0;
  bool FailReport = false;
  void BeginUpdate() { ++Open; }
  void EndUpdate() {
    if (--Open > 0)
      return;
    ++Reports;
    if (FailReport)
      throw std::runtime_error("the report failed");
  }
};

TEST(UpdateScope, ReportsOnceAtCloseAndRaisesAFailedReportFromClose) {
  TCountingTarget target;
  {
    TUpdateScope outer(&target);
    TUpdateScope inner(&target);
    inner.Close();
    EXPECT_EQ(target.Reports, 0) << "an inner close does not report";
    target.FailReport = true;
    EXPECT_THROW(outer.Close(), std::runtime_error);
  }
  EXPECT_EQ(target.Open, 0);
  EXPECT_EQ(target.Reports, 1) << "the destructor does not close a closed bracket again";
}

TEST(UpdateScope, AScopeLeftByAnExceptionClosesAndHandsThatExceptionOn) {
  TCountingTarget target;
  target.FailReport = true;
  try {
    TUpdateScope update(&target);
    throw std::logic_error("the work failed");
  } catch (const std::logic_error &e) {
    EXPECT_STREQ(e.what(), "the work failed");
  }
  EXPECT_EQ(target.Open, 0);
  EXPECT_EQ(target.Reports, 1);

  TUpdateScope<TCountingTarget> nothing(nullptr);
  nothing.Close();
}

TEST(ScopedFlag, GivesBackThePreviousValueAlsoWhenNested) {
  bool flag = false;
  {
    TScopedFlag outer(flag);
    {
      TScopedFlag inner(flag);
      EXPECT_TRUE(flag);
    }
    EXPECT_TRUE(flag) << "an inner scope leaves the outer one's value";
    TScopedFlag cleared(flag, false);
    EXPECT_FALSE(flag);
  }
  EXPECT_FALSE(flag);
}

} // namespace

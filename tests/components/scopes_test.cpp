// The small helpers every layer uses: the update bracket, the scoped flag and the setters' rule.
#include "components/scoped_flag.h"
#include "components/store_and_report.h"
#include "components/update_scope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// A bracket target whose closing report fails when told to.
struct TCountingTarget {
  // Nesting depth of open brackets; only the last EndUpdate to bring it to zero reports.
  int Open = 0;
  int Reports = 0;
  bool FailReport = false;
  void BeginUpdate() { ++Open; }
  void EndUpdate() {
    if (--Open > 0)
      return;
    // The report is counted before the failure is thrown, so Reports also counts a failed report.
    ++Reports;
    if (FailReport)
      throw std::runtime_error("the report failed");
  }
};

// Trace: outer and inner open, so the depth is 2. Inner Close takes it to 1 with no report. Outer
// Close takes it to 0, reports once and throws, and the destructors must not close either scope
// again.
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

// The work's logic_error reaches the catch unchanged, although the destructor's closing report
// throws a runtime_error while the stack unwinds.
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

  // A scope over a null target can be created and closed without touching anything.
  TUpdateScope<TCountingTarget> nothing(nullptr);
  nothing.Close();
}

// TScopedFlag sets the flag (true unless a value is given) and puts back the value it found when
// it ends, so nested scopes unwind in order.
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

// Setters compare floats with ==, so -0 over +0 is no change and a NaN always is one; a rule
// that names the bit comparison sees -0 as a change.
TEST(StoreAndReport, StoresAndReportsOnlyADifferingValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float stored;
    float written;
    bool bitwise;
    bool reported;
  };
  // Trace: 0.0 <- -0.0 compares equal with ==, so nothing changes, but the bit patterns differ, so
  // the bitwise rule reports. NaN <- NaN is never equal with ==, so it reports, while the bitwise
  // rule sees the same quiet-NaN bits and does not.
  const Case cases[] = {
      {1.0f, 1.0f, false, false}, {1.0f, 2.0f, false, true}, {0.0f, -0.0f, false, false},
      {0.0f, -0.0f, true, true},  {nan, nan, false, true},   {nan, nan, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " <- " << c.written << (c.bitwise ? " bitwise" : ""));
    float field = c.stored;
    int reports = 0;
    auto report = [&] { ++reports; };
    const bool stored =
        c.bitwise ? StoreAndReport(field, c.written, report,
                                   [](float a, float b) {
                                     return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
                                   })
                  : StoreAndReport(field, c.written, report);
    EXPECT_EQ(stored, c.reported);
    EXPECT_EQ(reports, c.reported ? 1 : 0);
    // Compared as bits, because == cannot tell -0 from +0 or match a NaN to itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(field), std::bit_cast<std::uint32_t>(c.reported ? c.written : c.stored));
  }
}

} // namespace

/*
 * Compares every named easing curve and several cubic Bézier curves with values worked out
 * independently. Each curve must start at exactly 0 and end near 1, and progress outside 0..1 is
 * clamped. Control points that do not make a function of time are refused, as are names that are
 * not exact.
 */
#include "animation/easing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// An unknown name records a failure but still returns the default easing, so the loop goes on to
// the next case.
TEasing Named(const std::string &name) {
  TEasing easing;
  EXPECT_TRUE(EasingFromName(name, easing)) << name;
  return easing;
}

// Expected values from the defining formulas of each curve (worked out in double precision
// apart from this code), at t = 0.2, 0.5 and 0.7; CSS curves solved for x by bisection.
TEST(Easing, EveryNamedCurveFollowsItsDefiningFormula) {
  // Each case holds the expected eased values at t = 0.2, 0.5 and 0.7, in that order.
  struct Case {
    const char *name;
    float at[3];
  };
  // "hold" stays at 0 before the end. The back and elastic curves go below 0 and above 1, so the
  // values need not lie in 0..1.
  const Case cases[] = {
      {"linear", {0.2f, 0.5f, 0.7f}},
      {"smooth", {0.2f, 0.5f, 0.7f}},
      {"hold", {0, 0, 0}},
      {"ease", {0.295244f, 0.802403f, 0.940765f}},
      {"ease-in", {0.062282f, 0.315357f, 0.554814f}},
      {"ease-out", {0.308366f, 0.684643f, 0.870423f}},
      {"ease-in-out", {0.081660f, 0.500000f, 0.812604f}},
      {"sine-in", {0.048943f, 0.292893f, 0.546010f}},
      {"sine-out", {0.309017f, 0.707107f, 0.891007f}},
      {"sine-in-out", {0.095492f, 0.500000f, 0.793893f}},
      {"quad-in", {0.040000f, 0.250000f, 0.490000f}},
      {"quad-out", {0.360000f, 0.750000f, 0.910000f}},
      {"quad-in-out", {0.080000f, 0.500000f, 0.820000f}},
      {"cubic-in", {0.008000f, 0.125000f, 0.343000f}},
      {"cubic-out", {0.488000f, 0.875000f, 0.973000f}},
      {"cubic-in-out", {0.032000f, 0.500000f, 0.892000f}},
      {"quart-in", {0.001600f, 0.062500f, 0.240100f}},
      {"quart-out", {0.590400f, 0.937500f, 0.991900f}},
      {"quart-in-out", {0.012800f, 0.500000f, 0.935200f}},
      {"quint-in", {0.000320f, 0.031250f, 0.168070f}},
      {"quint-out", {0.672320f, 0.968750f, 0.997570f}},
      {"quint-in-out", {0.005120f, 0.500000f, 0.961120f}},
      {"expo-in", {0.003906f, 0.031250f, 0.125000f}},
      {"expo-out", {0.750000f, 0.968750f, 0.992188f}},
      {"expo-in-out", {0.007812f, 0.500000f, 0.968750f}},
      {"circ-in", {0.020204f, 0.133975f, 0.285857f}},
      {"circ-out", {0.600000f, 0.866025f, 0.953939f}},
      {"circ-in-out", {0.041742f, 0.500000f, 0.900000f}},
      {"back-in", {-0.046451f, -0.087698f, 0.092868f}},
      {"back-out", {0.705802f, 1.087697f, 1.080200f}},
      {"back-in-out", {-0.092556f, 0.500000f, 1.078833f}},
      {"elastic-in", {-0.001953f, -0.015625f, 0.125000f}},
      {"elastic-out", {1.125000f, 1.015625f, 1.003906f}},
      {"elastic-in-out", {-0.003906f, 0.500000f, 0.976061f}},
      {"bounce-in", {0.060000f, 0.234375f, 0.319375f}},
      {"bounce-out", {0.302500f, 0.765625f, 0.930625f}},
      {"bounce-in-out", {0.113750f, 0.500000f, 0.955000f}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TEasing easing = Named(c.name);
    // The start must be exactly 0, while the end only needs to be within 1e-6 of 1.
    EXPECT_EQ(EaseProgress(easing, 0), 0);
    EXPECT_NEAR(EaseProgress(easing, 1), 1, 1e-6f) << "every curve ends on the key it eases into";
    const float ts[] = {0.2f, 0.5f, 0.7f};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(EaseProgress(easing, ts[i]), c.at[i], 2e-5f) << "t = " << ts[i];
    // Progress is clamped: -3 gives the value at 0 and 7 the value at 1.
    EXPECT_EQ(EaseProgress(easing, -3), 0) << "progress is clamped";
    EXPECT_NEAR(EaseProgress(easing, 7), 1, 1e-6f);
  }
}

TEST(Easing, CubicBezierIsSolvedForXEvenWhereTheCurveIsFlat) {
  struct Case {
    float x1, y1, x2, y2, t, expected;
  };
  // The third case is cubic in t: 0.9^3 = 0.729 at x = 0.999, where x's slope vanishes.
  const Case cases[] = {
      {0, 0, 1, 1, 0.3f, 0.3f},             // the diagonal
      {0.9f, 0, 0.1f, 1, 0.45f, 0.233302f}, // steep in the middle
      {1, 0, 1, 0, 0.999f, 0.729f},         // x's slope vanishes at the end
      {0, 1.5f, 1, -0.5f, 0.5f, 0.5f},      // y leaves 0..1 (overshoot is allowed)
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " at " << c.t);
    TEasing easing;
    // ASSERT stops the current case if the curve is refused, so EaseProgress never runs on an
    // unset easing.
    ASSERT_TRUE(MakeCubicBezier(c.x1, c.y1, c.x2, c.y2, easing));
    EXPECT_NEAR(EaseProgress(easing, c.t), c.expected, 1e-4f);
  }
}

TEST(Easing, RefusesCurvesThatAreNotAFunctionOfTimeAndUnknownNames) {
  TEasing easing;
  // An x control point outside 0..1, such as -0.1 or 1.01, is refused, and so is a NaN coordinate.
  EXPECT_FALSE(MakeCubicBezier(-0.1f, 0, 0.5f, 1, easing));
  EXPECT_FALSE(MakeCubicBezier(0.5f, 0, 1.01f, 1, easing));
  EXPECT_FALSE(MakeCubicBezier(0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 1, easing));
  // Names must match whole and in the right case: the empty name, partial names and "Linear" all
  // fail.
  for (const char *name : {"", "quad", "quad-", "quad-in-", "ease-sideways", "bounce-inout", "Linear"})
    EXPECT_FALSE(EasingFromName(name, easing)) << name;
}

} // namespace

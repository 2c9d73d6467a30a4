/*
 * Checks TCubicSpline, which is built from up to three coordinate arrays and a point count; a null
 * array reads as zeros. The parameter is the point index, so a whole t returns point t. The cases
 * cover natural end conditions, extension past both ends for collinear data, a long and jagged
 * curve, and the counts 2, 1 and 0.
 */
#include "geometry/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(CubicSpline, PassesThroughThePointsWithNaturalEnds) {
  const float y[] = {0, 1, 0};
  const TCubicSpline spline(nullptr, y, nullptr, nullptr, 3);
  struct Case {
    float t, y;
  };
  // Natural ends make the second derivative 0 at t = 0 and t = 2. The middle one then solves 4·M1
  // = 6·(0 − 2 + 0), giving −3. At t = 0.5 this gives 0.5 + 0.25·1.5·3/6 = 0.6875, and by symmetry
  // t = 1.5 gives the same.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 0}, {0.5f, 0.6875f}, {1.5f, 0.6875f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.t);
    float x, yy, z;
    spline.EvaluateXYZ(c.t, x, yy, z);
    EXPECT_NEAR(yy, c.y, 1e-6f);
    EXPECT_EQ(x, 0) << "absent arrays read 0";
    EXPECT_EQ(z, 0);
  }
}

TEST(CubicSpline, CollinearValuesGiveTheParameterItselfAlsoBeyondTheEnds) {
  const float v[] = {0, 1, 2, 3};
  const float twice[] = {0, 2, 4, 6};
  const float constant[] = {5, 5, 5, 5};
  const TCubicSpline spline(v, twice, constant, v, 4);
  // The data lie on a line, so the curve is that line even outside 0..3. The ends extend the last
  // cubic.
  for (float t : {-2.0f, -0.5f, 0.0f, 0.25f, 1.0f, 1.5f, 2.75f, 3.0f, 3.5f, 10.0f}) {
    SCOPED_TRACE(t);
    const TVector3 p = spline.EvaluateVector3(t);
    // Single-precision coefficients: the error grows as the end cubic is extended.
    const float tolerance = 1e-5f * (1 + std::fabs(t));
    EXPECT_NEAR(p[0], t, tolerance);
    EXPECT_NEAR(p[1], 2 * t, tolerance);
    EXPECT_NEAR(p[2], 5, tolerance);
  }
}

TEST(CubicSpline, HitsEveryPointOfALongCurve) {
  constexpr int points = 40;
  std::vector<float> x, y;
  for (int i = 0; i < points; ++i) {
    // x repeats a sawtooth from −3 to 3, and y climbs as i²/50. This checks that the curve
    // interpolates data that are not smooth.
    x.push_back(static_cast<float>(i % 7) - 3);
    y.push_back(static_cast<float>(i * i) / 50);
  }
  const TCubicSpline spline(x.data(), y.data(), nullptr, nullptr, points);
  for (int i = 0; i < points; ++i) {
    SCOPED_TRACE(i);
    const TVector3 p = spline.EvaluateVector3(static_cast<float>(i));
    EXPECT_FLOAT_EQ(p[0], x[i]);
    EXPECT_FLOAT_EQ(p[1], y[i]);
  }
}

TEST(CubicSpline, TwoPointsMakeAStraightLine) {
  const float x[] = {1, 3};
  const TCubicSpline spline(x, nullptr, nullptr, nullptr, 2);
  // With the points 1 and 3, t = 0.5 gives 2 and t = 2 extends the line to 5.
  EXPECT_NEAR(spline.EvaluateVector3(0.5f)[0], 2, 1e-6f);
  EXPECT_NEAR(spline.EvaluateVector3(2)[0], 5, 1e-5f);
}

TEST(CubicSpline, OnePointIsAConstant) {
  const float x[] = {4};
  const TCubicSpline spline(x, x, nullptr, nullptr, 1);
  // One point gives its value for every t, inside or outside [0, 1].
  for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f})
    EXPECT_EQ(spline.EvaluateVector3(t), (TVector3{4, 4, 0})) << t;
  // A count of 0 gives the origin, even though an array is passed.
  const TCubicSpline empty(x, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(empty.EvaluateVector3(1), (TVector3{0, 0, 0}));
}

} // namespace

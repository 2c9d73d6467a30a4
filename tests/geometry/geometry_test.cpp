/*
 * Checks the float vector and matrix helpers against worked values, with row vectors on the left:
 * Transform4(v, M) is v·M, and MultiplyMatrices(A, B) applies A first. Several cases demand exact
 * bit equality rather than closeness, which pins the summation order in transforms, products,
 * adjugates and inverses. Others pin edge behaviour: angle wrapping, clamping with crossed bounds,
 * float-to-integer conversion under every rounding mode, ray–triangle hits, bitwise vector
 * comparison and normalizing a zero vector. The ExpectNear overloads compare component by
 * component with a default tolerance of 1e-6, and RoundingMode holds a rounding mode for one
 * scope.
 */
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

void ExpectNear(const TVector4 &actual, const TVector4 &expected, float tolerance = 1e-6f) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

void ExpectNear(const TVector3 &actual, const TVector3 &expected, float tolerance = 1e-6f) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

void ExpectNear(const TMatrix4 &actual, const TMatrix4 &expected, float tolerance = 1e-6f) {
  for (int r = 0; r < 4; ++r) {
    // Tags any failing component with its row, since the vector overload reports only the column.
    SCOPED_TRACE(r);
    ExpectNear(actual[r], expected[r], tolerance);
  }
}

// Sets a rounding mode for one scope; the default is restored on the way out.
class RoundingMode {
public:
  explicit RoundingMode(int mode) { std::fesetround(mode); }
  // Restores round-to-nearest itself rather than whatever mode was in force before construction.
  ~RoundingMode() { std::fesetround(FE_TONEAREST); }
};

TEST(Geometry, ConstantsHaveTheirValues) {
  // Compared as a bit pattern through bit_cast, so the constant must match exactly, not within a
  // tolerance.
  EXPECT_EQ(std::bit_cast<uint32_t>(RadiansPerDegree), 0x3C8EFA35u);
  EXPECT_EQ(MatrixEpsilon, 0.0f);
  EXPECT_EQ(UnitScale4, (TVector4{1, 1, 1, 0}));
  EXPECT_EQ(Origin4, (TVector4{0, 0, 0, 1}));
  EXPECT_EQ(TexPointST, (TVector2{1, 1}));
  // MakePoint4 sets w to 1, and the identity leaves the point unchanged.
  EXPECT_EQ(Transform4(MakePoint4(1, 2, 3), Identity4), (TVector4{1, 2, 3, 1}));
}

// The rotation turns clockwise as seen from the tip of the axis (the opposite of the right-hand
// rule); every caller that wants a right-hand turn relies on that.
TEST(Geometry, RotationTurnsClockwiseSeenFromTheAxisTip) {
  struct Case {
    TVector3 axis;
    float degrees;
    TVector4 v, expected;
  };
  // Each row gives axis, angle in degrees, input and expected output; for example, 90° about +Z
  // takes x to −y, and 120° about (1,1,1) takes x to z, where the right-hand rule would give y.
  const Case cases[] = {
      {{0, 0, 1}, 90, {1, 0, 0, 0}, {0, -1, 0, 0}},
      {{0, 0, 2}, 90, {1, 0, 0, 0}, {0, -1, 0, 0}}, // the axis is normalized
      {{0, 1, 0}, 90, {0, 0, 1, 0}, {-1, 0, 0, 0}},
      {{1, 0, 0}, 90, {0, 1, 0, 0}, {0, 0, -1, 0}},
      {{0, 0, 1}, -90, {1, 0, 0, 0}, {0, 1, 0, 0}},
      {{0, 0, 1}, 90, {1, 0, 0, 1}, {0, -1, 0, 1}}, // w passes through
      {{1, 1, 1}, 120, {1, 0, 0, 0}, {0, 0, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis[0] << "," << c.axis[1] << "," << c.axis[2] << " angle "
                                    << c.degrees);
    ExpectNear(Transform4(c.v, MakeRotationMatrix(c.axis, DegreesToRadians(c.degrees))), c.expected);
    // The in-place rotation must agree with transforming by the rotation matrix.
    TVector4 inPlace = c.v;
    RotateAboutAxis4(inPlace, c.axis, DegreesToRadians(c.degrees));
    ExpectNear(inPlace, c.expected);
  }
}

TEST(Geometry, ProductAppliesTheLeftMatrixFirst) {
  const TMatrix4 scaleOffset = MakeScaleOffsetMatrix({2, 2, 2}, {1, 2, 3});
  // Row 3 holds the offset; transforming (1,1,1,1) gives 1·2+1 = 3, 1·2+2 = 4 and 1·2+3 = 5.
  EXPECT_EQ(MultiplyMatrices(scaleOffset, Identity4)[3], (TVector4{1, 2, 3, 1}));
  EXPECT_EQ(Transform4({1, 1, 1, 1}, scaleOffset), (TVector4{3, 4, 5, 1}));

  // Scale by 2 then move by (1,0,0) takes x = 1 to 3; the other order takes it to 4.
  const TMatrix4 scale = MakeScaleOffsetMatrix({2, 2, 2}, {0, 0, 0});
  const TMatrix4 move = MakeScaleOffsetMatrix({1, 1, 1}, {1, 0, 0});
  // Scale first gives 1·2 = 2, then +1 = 3; move first gives (1+1)·2 = 4.
  EXPECT_EQ(Transform4({1, 0, 0, 1}, MultiplyMatrices(scale, move)), (TVector4{3, 0, 0, 1}));
  EXPECT_EQ(Transform4({1, 0, 0, 1}, MultiplyMatrices(move, scale)), (TVector4{4, 0, 0, 1}));

  // Product and transform agree: v · (A · B) = (v · A) · B.
  const TMatrix4 turn = MakeRotationMatrix({0, 0, 1}, 0.3f);
  const TVector4 v{0.5f, -2, 7, 1};
  // Checked only within tolerance, since the two sides round at different steps.
  ExpectNear(Transform4(v, MultiplyMatrices(turn, move)), Transform4(Transform4(v, turn), move));
}

TEST(Geometry, ProductMayOverwriteEitherInput) {
  const TMatrix4 a = MakeRotationMatrix({1, 2, 3}, 0.7f);
  const TMatrix4 b = MakeScaleOffsetMatrix({2, 3, 4}, {5, 6, 7});
  // The reference is built from untouched inputs; assigning a product back to either argument must
  // give the same matrix.
  const TMatrix4 expected = MultiplyMatrices(a, b);
  TMatrix4 left = a, right = b;
  left = MultiplyMatrices(left, b);
  right = MultiplyMatrices(a, right);
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, expected);

  TVector3 x = AxisX3;
  // Assigning X × Y back into X must still give Z.
  x = Cross3(x, AxisY3);
  EXPECT_EQ(x, AxisZ3);
}

// The packed transform must be the row combination summed in the order x, y, z, w, bit for
// bit, since the product is built from it.
TEST(Geometry, TransformIsExactlyTheOrderedRowCombination) {
  // Column 0 sums to 1 in that order and to 0 when summed as (x + y) + (z + w).
  const TVector4 v{1, 1, 1, 0.5f};
  // Tracing column 0 in order: 1·1 + 1·1e8 rounds to 1e8, adding −1e8 gives 0, and adding 0.5·2
  // gives 1; grouping as (1 + 1e8) + (−1e8 + 1) gives 1e8 − 1e8 = 0.
  const TMatrix4 m{{{1, -0.7f, 5e4f, 0.11f}, {1e8f, 1e-5f, -2.2f, 7}, {-1e8f, 3.3f, -1, 1e6f}, {2, 0.2f, 4.4f, 1}}};
  TVector4 expected;
  for (int c = 0; c < 4; ++c) {
    float sum = v[0] * m[0][c];
    sum += v[1] * m[1][c];
    sum += v[2] * m[2][c];
    sum += v[3] * m[3][c];
    expected[c] = sum;
  }
  // Guards the premise: unless the reference loop gave 1, the comparison below would not tell the
  // two summation orders apart.
  ASSERT_EQ(expected[0], 1);
  EXPECT_EQ(Transform4(v, m), expected);
  // Every row of the left matrix is v, so row 2 of the product is v·m and must equal the transform
  // bit for bit.
  EXPECT_EQ(MultiplyMatrices({{v, v, v, v}}, m)[2], expected);
}

TEST(Geometry, Transform3IgnoresTranslation) {
  // Only the 3×3 part is used: (1,1,1) is scaled to (2,3,4), and the offset (10,20,30) is dropped.
  EXPECT_EQ(Transform3({1, 1, 1}, MakeScaleOffsetMatrix({2, 3, 4}, {10, 20, 30})), (TVector3{2, 3, 4}));
}

TEST(Geometry, InversionTable) {
  struct Case {
    const char *name;
    TMatrix4 m, expected;
  };
  // A zero determinant, as with a zero row or two equal rows, or a NaN one, leaves the identity;
  // the scale-offset inverse has scales 1/2, 1/4, 1/8 and offset −1 times each.
  const Case cases[] = {
      {"scale and offset",
       MakeScaleOffsetMatrix({2, 4, 8}, {1, 1, 1}),
       {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.25f, -0.125f, 1}}}},
      {"zero row", {{{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {9, 1, 2, 3}}}, Identity4},
      {"all zero", {}, Identity4},
      {"two equal rows", {{{1, 2, 3, 4}, {1, 2, 3, 4}, {5, 6, 7, 8}, {0, 0, 0, 1}}}, Identity4},
      {"not a number",
       {{{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
       Identity4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix4 m = c.m;
    InvertMatrix4(m);
    ExpectNear(m, c.expected);
  }
}

TEST(Geometry, InverseUndoesAGeneralTransform) {
  const TMatrix4 m = MultiplyMatrices(
      MultiplyMatrices(MakeScaleOffsetMatrix({2, 0.5f, 3}, {1, -2, 4}), MakeRotationMatrix({1, 2, 3}, 0.9f)),
      MakeRotationMatrix({0, 1, 0}, -2.1f));
  TMatrix4 inverse = m;
  InvertMatrix4(inverse);
  ExpectNear(MultiplyMatrices(m, inverse), Identity4, 1e-5f);
  ExpectNear(MultiplyMatrices(inverse, m), Identity4, 1e-5f);
  // The rotations contribute a factor of 1, so the determinant is the product of the scales,
  // 2·0.5·3 = 3.
  EXPECT_NEAR(Determinant4(m), 2 * 0.5f * 3, 1e-5f);

  // The adjugate is the determinant times the inverse.
  TMatrix4 adjugate = m;
  Adjugate4(adjugate);
  // Overwrites inverse with det·inverse, which must match the adjugate.
  ScaleMatrix4(inverse, Determinant4(m));
  ExpectNear(adjugate, inverse, 1e-5f);
}

// The adjugate and inverse are computed four minors at a time; they must still be exactly the
// cofactor formula built from Det3x3, and the inverse exactly the adjugate over Determinant4.
TEST(Geometry, AdjugateAndInverseAreExactlyTheCofactorFormula) {
  // Copies m without the given row and column into e in row order and takes the 3×3 determinant of
  // what remains.
  auto minor = [](const TMatrix4 &m, int row, int col) {
    float e[9];
    int k = 0;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (r != row && c != col)
          e[k++] = m[r][c];
    return Det3x3(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
  };
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so the 50 matrices are the same on every
  // run; the top 24 bits are scaled to [0,1) and then to [−3,3).
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / (1 << 24) * 6 - 3;
  };
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    TMatrix4 m;
    for (TVector4 &row : m)
      for (float &x : row)
        x = next();
    TMatrix4 expected;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        expected[r][c] = (r + c) % 2 == 0 ? minor(m, c, r) : -minor(m, c, r);
    TMatrix4 adjugate = m;
    Adjugate4(adjugate);
    // Exact equality requires each adjugate entry to come from Det3x3 with the same arguments in
    // the same order.
    EXPECT_EQ(adjugate, expected);

    const float d = Determinant4(m);
    // Cofactor expansion along row 0, with the terms in exactly this order.
    EXPECT_EQ(d, m[0][0] * minor(m, 0, 0) - m[0][1] * minor(m, 0, 1) + m[0][2] * minor(m, 0, 2) -
                     m[0][3] * minor(m, 0, 3));
    // Exact equality means InvertMatrix4 must scale the adjugate by the reciprocal 1/d in the same
    // way ScaleMatrix4 does.
    ScaleMatrix4(expected, 1 / d);
    TMatrix4 inverse = m;
    InvertMatrix4(inverse);
    EXPECT_EQ(inverse, expected);
  }
}

TEST(Geometry, Det3x3) {
  EXPECT_EQ(Det3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1);
  EXPECT_EQ(Det3x3(2, 0, 0, 0, 3, 0, 0, 0, 4), 24);
  // Rows 0 and 1 of the identity are swapped here; row 3 of the next matrix is 2·row 2 − row 1, so
  // its determinant is 0.
  EXPECT_EQ(Det3x3(0, 1, 0, 1, 0, 0, 0, 0, 1), -1); // two rows swapped
  EXPECT_EQ(Det3x3(1, 2, 3, 4, 5, 6, 7, 8, 9), 0);
}

TEST(Geometry, WrapDegreesTable) {
  struct Case {
    float angle, expected;
  };
  // Results stay within [−180, 180] and both ends are reachable: 190 − 360 = −170, 600 − 720 =
  // −120, while 540 and 900 land on opposite ends, 180 and −180.
  const Case cases[] = {
      {0, 0},
      {190, -170},
      {-190, 170},
      {600, -120},
      {720, 0},
      {900, -180},
      {180, 180},
      {-180, -180},
      {-540, -180},
      {540, 180},
      {-720, 0},
      {-900, 180},
      {541, -179},
      {-541, 179},
      // Between 2.5 and 3 turns (counted from −180) the angle must still come back in range.
      {721, 1},
      {-721, -1},
      {1090, 10},
      {-1090, -10},
      {36000.5f, 0.5f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    // Exact equality, so wrapping must lose no precision; for example 36000.5 must come back as
    // exactly 0.5.
    EXPECT_EQ(WrapDegrees(c.angle), c.expected);
  }
  // NaN passes through instead of being forced into range.
  EXPECT_TRUE(std::isnan(WrapDegrees(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Geometry, ClampTestsTheMinimumFirst) {
  struct Case {
    float value, min, max, expected;
  };
  // With crossed bounds the minimum test wins: 5 and −5 are below 10, so they give 10, while 15 is
  // not below 10 but is above 0, so it gives 0.
  const Case cases[] = {{5, 0, 10, 5},  {-1, 0, 10, 0},  {11, 0, 10, 10},
                        {5, 10, 0, 10}, {-5, 10, 0, 10}, {15, 10, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
    EXPECT_EQ(ClampSingle(c.value, c.min, c.max), c.expected);
  }
}

TEST(Geometry, AnglesAndArcCosine) {
  // Plain multiplication by RadiansPerDegree; the long double version must give exactly pi at 180.
  EXPECT_EQ(DegreesToRadians(180), 180 * RadiansPerDegree);
  EXPECT_EQ(DegreesToRadiansExt(180), std::numbers::pi_v<long double>);
  EXPECT_EQ(ArcCosine(1), 0);
  EXPECT_FLOAT_EQ(ArcCosine(-1), Pi);
  EXPECT_FLOAT_EQ(ArcCosine(0), Pi / 2);
  // Inputs outside [−1, 1] give NaN rather than being clamped.
  EXPECT_TRUE(std::isnan(ArcCosine(1.5f)));
  float s, c;
  SineCosine(Pi / 6, s, c);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(c, std::sqrt(3.0f) / 2);
  long double se, ce;
  SineCosineExt(std::numbers::pi_v<long double> / 6, se, ce);
  EXPECT_NEAR(static_cast<double>(se), 0.5, 1e-18);
}

// The conversions must give the same answers whatever rounding mode the process is in.
TEST(Geometry, TruncationAndRoundingIgnoreTheRoundingMode) {
  struct Case {
    long double value;
    int64_t truncated, rounded;
  };
  // Truncation goes toward zero; rounding sends halves to the even neighbour, so 2.5 → 2, 3.5 → 4,
  // −2.5 → −2 and 0.5 → 0. The last value is 2^52 + 1.5, a half that double cannot hold, and it
  // must round to the even neighbour ...498.
  const Case cases[] = {
      {2.7L, 2, 3},
      {-2.7L, -2, -3},
      {2.5L, 2, 2},
      {3.5L, 3, 4},
      {-2.5L, -2, -2},
      {-3.5L, -3, -4},
      {0.5L, 0, 0},
      {-0.5L, 0, 0},
      {1.5L, 1, 2},
      {0.49999999999999999L, 0, 0},
      {7, 7, 7},
      {-0.0L, 0, 0},
      {4503599627370497.5L, 4503599627370497, 4503599627370498},
  };
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    RoundingMode scoped(mode);
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " value " << static_cast<double>(c.value));
      // volatile keeps the compiler from folding the conversions at compile time, so they run
      // under the mode set at run time.
      volatile long double value = c.value;
      volatile float single = static_cast<float>(c.value);
      EXPECT_EQ(TruncToInt64(value), c.truncated);
      EXPECT_EQ(RoundToInt64(value), c.rounded);
      // Only small magnitudes are tried through float, where the float copy still has the same
      // integer part.
      if (std::fabs(c.value) < 1e6L) {
        EXPECT_EQ(TruncToInt32(single), c.truncated);
      }
    }
    // Angle wrapping must also be independent of the rounding mode.
    SCOPED_TRACE(mode);
    EXPECT_EQ(WrapDegrees(720), 0);
    EXPECT_EQ(WrapDegrees(900), -180);
  }
}

TEST(Geometry, ConversionsOutOfRangeGiveTheSmallestInteger) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  // NaN and any out-of-range value give the smallest integer; −2^63 is itself in range and
  // converts to that same value, so the result alone does not separate the two.
  EXPECT_EQ(TruncToInt64(nan), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncToInt64(1e30L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(RoundToInt64(-1e30L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(RoundToInt64(9223372036854775807.5L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncToInt64(-9223372036854775808.0L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncToInt32(3e9f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TruncToInt32(-2147483648.0f), std::numeric_limits<int32_t>::min());
}

TEST(Geometry, RayTriangleTable) {
  struct Case {
    const char *name;
    TVector3 start, direction;
    bool hit;
    TVector3 point, normal;
  };
  // The triangle is P0 at the origin, P1 on X and P2 on Z, in the plane y = 0. The normal
  // (1,0,0)×(0,0,1) = (0,−1,0) is the same from either side, the direction's length does not
  // matter, P0 counts as a hit, and a point with u + v = 1 misses.
  const Case cases[] = {
      {"hit from above", {0.2f, 5, 0.2f}, {0, -1, 0}, true, {0.2f, 0, 0.2f}, {0, -1, 0}},
      {"hit from below", {0.2f, -5, 0.2f}, {0, 2, 0}, true, {0.2f, 0, 0.2f}, {0, -1, 0}},
      {"hit at the corner P0", {0, 1, 0}, {0, -1, 0}, true, {0, 0, 0}, {0, -1, 0}},
      {"miss beyond the hypotenuse", {0.8f, 5, 0.8f}, {0, -1, 0}, false, {}, {}},
      {"miss on the far edge", {0.5f, 5, 0.5f}, {0, -1, 0}, false, {}, {}},
      {"miss outside u", {-0.1f, 5, 0.2f}, {0, -1, 0}, false, {}, {}},
      {"parallel", {0.2f, 5, 0.2f}, {1, 0, 0}, false, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with 9s so that outputs left untouched on a miss can be seen.
    TVector3 point{9, 9, 9}, normal{9, 9, 9};
    EXPECT_EQ(RayTriangleHit(c.start, c.direction, Zero3, AxisX3, AxisZ3, &point, &normal), c.hit);
    if (c.hit) {
      ExpectNear(point, c.point);
      ExpectNear(normal, c.normal);
    } else {
      EXPECT_EQ(point, (TVector3{9, 9, 9})) << "a miss leaves the outputs alone";
      EXPECT_EQ(normal, (TVector3{9, 9, 9}));
    }
    // The outputs are optional, and the call without them must give the same verdict.
    EXPECT_EQ(RayTriangleHit(c.start, c.direction, Zero3, AxisX3, AxisZ3), c.hit) << "without outputs";
  }
}

TEST(Geometry, RayHitPointIsRelativeToTheFirstCorner) {
  TVector3 point;
  // The hit at (10.2, 0, 0.3) is reported as (0.2, 0, 0.3), the offset from the first corner (10,
  // 0, 0).
  ASSERT_TRUE(RayTriangleHit({10.2f, 5, 0.3f}, {0, -1, 0}, {10, 0, 0}, {11, 0, 0}, {10, 0, 1}, &point));
  ExpectNear(point, {0.2f, 0, 0.3f}, 1e-5f);
}

TEST(Geometry, SameBitsTellsNegativeZeroApartButIsZeroDoesNot) {
  // Bitwise comparison, so 0 and −0 differ and a NaN equals the same NaN; IsZero3 compares by
  // value.
  EXPECT_FALSE(SameBits4({0, 0, 0, 0}, {-0.0f, 0, 0, 0}));
  EXPECT_FALSE(SameBits3({0, 0, 0}, {0, 0, -0.0f}));
  EXPECT_TRUE(SameBits4({1, 2, 3, 4}, {1, 2, 3, 4}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(SameBits3({nan, 0, 0}, {nan, 0, 0}));
  EXPECT_TRUE(IsZero3({-0.0f, 0, 0}));
  EXPECT_TRUE(IsZero3({-0.0f, -0.0f, -0.0f}));
  EXPECT_FALSE(IsZero3({0, 1e-30f, 0}));
}

TEST(Geometry, NormalizingZeroGivesNotANumberWithoutTrapping) {
  // Trapping is masked by default; what matters is that nothing guards the division.
  TVector3 v3 = Zero3;
  Normalize3(v3);
  for (float c : v3)
    EXPECT_TRUE(std::isnan(c));
  TVector4 v4 = Zero4;
  Normalize4(v4);
  for (float c : v4)
    EXPECT_TRUE(std::isnan(c));

  TVector4 d{0, 3, 0, 4};
  Normalize4(d); // w takes part
  // Length √(9+16) = 5 gives 0.6 and 0.8.
  ExpectNear(d, {0, 0.6f, 0, 0.8f});
}

TEST(Geometry, VectorArithmetic) {
  const TVector4 a{1, 2, 3, 4}, b{5, 7, 11, 13};
  EXPECT_EQ(Add4(a, b), (TVector4{6, 9, 14, 17}));
  EXPECT_EQ(Sub4(b, a), (TVector4{4, 5, 8, 9}));
  EXPECT_EQ(Sub3({5, 7, 11}, {1, 2, 3}), (TVector3{4, 5, 8}));
  // Each component is a·2 + b·(−1); for x that is 1·2 − 5 = −3.
  EXPECT_EQ(Combine4(a, b, 2, -1), (TVector4{-3, -3, -5, -5}));
  EXPECT_EQ(Combine3({1, 2, 3}, {5, 7, 11}, 2, -1), (TVector3{-3, -3, -5}));
  EXPECT_EQ(Lerp4(a, b, 0.5f), (TVector4{3, 4.5f, 7, 8.5f}));
  // A factor of 2 extrapolates past b: 1 + 2·(5 − 1) = 9.
  EXPECT_EQ(Lerp4(a, b, 2), (TVector4{9, 12, 19, 22}));
  EXPECT_EQ(Dot3({1, 2, 3}, {4, 5, 6}), 32);
  EXPECT_EQ(Dot4(a, b), 5 + 14 + 33 + 52);
  // Only xyz are crossed; w comes out 0 whatever the inputs' w values, here 7 and 9.
  EXPECT_EQ(Cross4({1, 0, 0, 7}, {0, 1, 0, 9}), (TVector4{0, 0, 1, 0}));
  EXPECT_EQ(Length2(3, 4), 5);
  EXPECT_EQ(Length3({2, 3, 6}), 7);
  EXPECT_EQ(Length4({1, 1, 1, 1}), 2);
  EXPECT_EQ(ScaledCopy4(a, 2), (TVector4{2, 4, 6, 8}));
  TVector3 n{1, -2, 0};
  Negate3(n);
  EXPECT_EQ(n, (TVector3{-1, 2, -0.0f}));
  // EXPECT_EQ treats −0 as equal to 0, so signbit confirms that negating zero gives −0.
  EXPECT_TRUE(std::signbit(n[2]));
  // The part along Y is dropped, leaving x and z.
  EXPECT_EQ(RemoveComponent3({3, 4, 5}, AxisY3), (TVector3{3, 0, 5}));
  // Widening keeps float's nearest value to 0.1, not double's.
  EXPECT_EQ(MakeVector3d({0.1f, 2, 3}), (TVector3d{static_cast<double>(0.1f), 2, 3}));
}

} // namespace

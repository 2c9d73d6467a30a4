/*
 * Tests TTrack's keyframe evaluation for each track kind. Numbers, vectors and colours blend
 * between keys and clamp at both ends, directions turn while keeping unit length, smooth keys bend
 * the path through every key, and held values switch at their key time. Each test adds keys in
 * rising time with AddKey or AddHeldKey, then samples Evaluate or HeldKeyAt. The cases show that
 * the easing on a key shapes the span that arrives at that key.
 */
#include "animation/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A name that does not resolve is reported with the name, but the default easing is still
// returned, so the test goes on.
TEasing Named(const char *name) {
  TEasing easing;
  EXPECT_TRUE(EasingFromName(name, easing)) << name;
  return easing;
}

// Only x, y and z count, so the fourth component cannot affect the unit-length checks on
// directions.
float Length3(const TVector4 &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void ExpectNear(const TVector4 &actual, const TVector4 &expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(Track, NumbersEaseIntoEachKeyAndStayAtTheEnds) {
  TTrack track(TTrackKind::tkNumber);
  ASSERT_TRUE(track.AddKey(1, Named("linear"), {10, 0, 0, 0}));
  ASSERT_TRUE(track.AddKey(3, Named("linear"), {20, 0, 0, 0}));
  ASSERT_TRUE(track.AddKey(4, Named("quad-in"), {40, 0, 0, 0}));
  ASSERT_TRUE(track.AddKey(5, Named("hold"), {0, 0, 0, 0}));
  struct Case {
    float t, value;
  };
  // Worked values: t=2 is halfway along the linear span from 10 to 20, giving 15. At t=3.5 the
  // quad-in key 4 gives 0.5² of 20..40, which is 25. The hold key keeps 40 until t=5. Times before
  // the first key, times after the last key and NaN all clamp to an end key.
  const Case cases[] = {{-5, 10}, {1, 10},     {2, 15}, {3, 20}, {3.5f, 25},
                        {4, 40},  {4.99f, 40}, {5, 0},  {60, 0}, {NAN, 10}};
  for (const Case &c : cases)
    EXPECT_NEAR(track.Evaluate(c.t)[0], c.value, 1e-4f) << "t = " << c.t;
}

TEST(Track, VectorsAndColoursBlendEveryComponent) {
  TTrack position(TTrackKind::tkVector);
  position.AddKey(0, Named("linear"), {0, 2, 10, 0});
  position.AddKey(2, Named("linear"), {4, -2, 0, 0});
  // At t=0.5 the span from 0 to 2 is a quarter done: x is 0+4·0.25=1, y is 2−4·0.25=1 and z is
  // 10−10·0.25=7.5.
  ExpectNear(position.Evaluate(0.5f), {1, 1, 7.5f, 0});

  TTrack colour(TTrackKind::tkColor);
  colour.AddKey(0, Named("linear"), {1, 0, 0, 1});
  colour.AddKey(1, Named("linear"), {0, 0.5f, 1, 0});
  // The fourth (alpha) component is blended too: at a quarter of the span, 1 becomes 0.75 and 0
  // becomes 0.25.
  ExpectNear(colour.Evaluate(0.25f), {0.75f, 0.125f, 0.25f, 0.75f});
}

TEST(Track, DirectionsTurnAtUnitLengthAlsoBetweenOppositeKeys) {
  struct Case {
    const char *what;
    TVector4 from, to;
    float angle; // between the keys, in radians
  };
  // A plain component blend of opposite keys would pass through the zero vector. Unnormalized keys
  // must still give unit results and a quarter turn.
  const Case cases[] = {{"quarter turn", {0, 0, -1, 0}, {1, 0, 0, 0}, 1.5707963f},
                        {"opposite", {0, 0, -1, 0}, {0, 0, 1, 0}, 3.1415927f},
                        {"opposite ups", {0, 1, 0, 0}, {0, -1, 0, 0}, 3.1415927f},
                        {"unnormalized keys", {0, 0, -5, 0}, {0.5f, 0, 0, 0}, 1.5707963f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // back-out and smooth are checked only for unit length. The even-turn and no-flip-back checks
    // are made for linear only.
    for (const char *easing : {"linear", "back-out", "smooth"}) {
      SCOPED_TRACE(easing);
      TTrack track(TTrackKind::tkDirection);
      ASSERT_TRUE(track.AddKey(0, Named("linear"), c.from));
      ASSERT_TRUE(track.AddKey(1, Named(easing), c.to));
      const TVector4 first = track.Evaluate(0);
      float previousAngle = 0;
      for (int i = 1; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20;
        const TVector4 v = track.Evaluate(t);
        ASSERT_NEAR(Length3(v), 1, 1e-5f) << "t = " << t;
        // The clamp keeps acos defined when rounding pushes the dot product just past ±1.
        const float angle = std::acos(std::clamp(v[0] * first[0] + v[1] * first[1] + v[2] * first[2], -1.0f, 1.0f));
        if (std::string(easing) == "linear") {
          EXPECT_NEAR(angle, c.angle * t, 2e-3f) << "an even turn, t = " << t;
          EXPECT_GE(angle, previousAngle) << "no flip back, t = " << t;
        }
        previousAngle = angle;
      }
    }
  }
}

TEST(Track, SmoothKeysMakeAPathThroughEveryKeyWithoutCorners) {
  TTrack path(TTrackKind::tkVector);
  const TVector4 keys[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {3, 1, 0, 0}};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(path.AddKey(static_cast<float>(i), Named(i == 0 ? "linear" : "smooth"), keys[i]));
  for (int i = 0; i < 4; ++i)
    ExpectNear(path.Evaluate(static_cast<float>(i)), keys[i]);
  // At each inner key the path leaves as it arrived (a straight blend would turn by 90°).
  for (float at : {1.0f, 2.0f}) {
    // One-sided slopes over 0.01 on each side of a key must agree on x and y within 0.1.
    const float h = 1e-2f;
    const TVector4 before = path.Evaluate(at - h), here = path.Evaluate(at), after = path.Evaluate(at + h);
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR((here[i] - before[i]) / h, (after[i] - here[i]) / h, 0.1f) << "key " << at << " axis " << i;
  }
  // A straight line from (1,1) to (2,0) has y=0.75 at t=1.25, so a value above 0.8 shows the
  // curve.
  EXPECT_GT(path.Evaluate(1.25f)[1], 0.8f) << "the curve bulges past the chord (0.75)";

  TTrack still(TTrackKind::tkVector); // keys that coincide must not divide by zero
  still.AddKey(0, Named("linear"), {1, 1, 1, 0});
  still.AddKey(1, Named("smooth"), {1, 1, 1, 0});
  still.AddKey(2, Named("smooth"), {1, 1, 1, 0});
  ExpectNear(still.Evaluate(0.5f), {1, 1, 1, 0});
  ExpectNear(still.Evaluate(1.5f), {1, 1, 1, 0});
}

TEST(Track, RefusesKeysOutOfOrderAndDirectionsWithoutLength) {
  TTrack track(TTrackKind::tkNumber);
  // A number track accepts the empty value {}. Only the key times are tested here.
  ASSERT_TRUE(track.AddKey(1, Named("linear"), {}));
  EXPECT_FALSE(track.AddKey(1, Named("linear"), {})) << "same time";
  EXPECT_FALSE(track.AddKey(0.5f, Named("linear"), {})) << "earlier";
  // A NaN time is refused like an out-of-order time, and KeyCount below confirms that no refused
  // key was stored.
  EXPECT_FALSE(track.AddKey(NAN, Named("linear"), {}));
  EXPECT_FALSE(track.AddHeldKey(2, true)) << "a number track holds no values";
  EXPECT_EQ(track.KeyCount(), 1u);

  TTrack direction(TTrackKind::tkDirection);
  // Zero and near-zero directions have no length to normalize, so both are refused.
  EXPECT_FALSE(direction.AddKey(0, Named("linear"), {0, 0, 0, 0}));
  EXPECT_FALSE(direction.AddKey(0, Named("linear"), {1e-9f, 0, 0, 0}));
  EXPECT_EQ(direction.KeyCount(), 0u);
}

TEST(Track, HeldValuesChangeAtTheirKeyTime) {
  TTrack track(TTrackKind::tkHeld);
  ASSERT_TRUE(track.AddHeldKey(1, std::string("Hello")));
  ASSERT_TRUE(track.AddHeldKey(2, std::string("World")));
  // HeldKeyAt returns a key index. Times before the first key give key 0, and the value switches
  // exactly at t=2.
  for (auto [t, key] : {std::pair{0.0f, 0u}, {1.0f, 0u}, {1.99f, 0u}, {2.0f, 1u}, {9.0f, 1u}})
    EXPECT_EQ(track.HeldKeyAt(t), key) << "t = " << t;
  EXPECT_EQ(std::get<std::string>(track.HeldValue(1)), "World");
}

} // namespace

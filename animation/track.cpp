/*
 * Stores a track's keys in parallel arrays, appended in strictly increasing time, with values for
 * blended kinds and property values for held tracks. Evaluate clamps to the end keys, finds the
 * segment with a binary search over the times, eases the progress with the easing of the key being
 * approached and then blends with Catmull-Rom, a turn over the sphere or a straight blend.
 */
#include "animation/track.h"

#include "animation/interpolation.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

// isfinite rejects NaN and infinities, and the strict comparison rejects a duplicate time.
bool TTrack::CanAppend(float time) const { return std::isfinite(time) && (m_Times.empty() || time > m_Times.back()); }

bool TTrack::AddKey(float time, const TEasing &easing, const TVector4 &value) {
  if (m_Kind == TTrackKind::tkHeld || !CanAppend(time))
    return false;
  TVector4 stored = value;
  if (m_Kind == TTrackKind::tkDirection) {
    // A zero vector normalizes to the Zero4 fallback and is therefore refused.
    stored = NormalizedOr(value, Zero4);
    if (stored == Zero4)
      return false;
  }
  m_Times.push_back(time);
  m_Easings.push_back(easing);
  m_Values.push_back(stored);
  return true;
}

bool TTrack::AddHeldKey(float time, TPropertyValue value) {
  if (m_Kind != TTrackKind::tkHeld || !CanAppend(time))
    return false;
  m_Times.push_back(time);
  // A hold easing is stored so that the easings stay index-aligned with the times.
  m_Easings.push_back(TEasing{TEasingCurve::ecHold});
  m_Held.push_back(std::move(value));
  return true;
}

std::size_t TTrack::HeldKeyAt(float t) const {
  const auto after = std::upper_bound(m_Times.begin(), m_Times.end(), t);
  // With times {1,3,5}, t=4 gives key 1, t=5 gives key 2 and t=0.5 gives key 0.
  return after == m_Times.begin() ? 0 : static_cast<std::size_t>(after - m_Times.begin()) - 1;
}

TVector4 TTrack::Evaluate(float t) const {
  if (m_Values.empty())
    return Zero4;
  // A NaN comparison is false, so NaN returns the first value.
  if (!(t > m_Times.front())) // NaN reads as the start
    return m_Values.front();
  if (t >= m_Times.back())
    return m_Values.back();
  // Here t lies strictly inside the keys, so "to" is between 1 and size-1. With times {0,2,6} and
  // t=3, "to" is 2, the span is 4 and the raw progress is 0.25.
  const std::size_t to =
      static_cast<std::size_t>(std::upper_bound(m_Times.begin(), m_Times.end(), t) - m_Times.begin());
  const float span = m_Times[to] - m_Times[to - 1];
  const TEasing &easing = m_Easings[to];
  const float p = EaseProgress(easing, (t - m_Times[to - 1]) / span);
  if (easing.Curve == TEasingCurve::ecSmooth)
    return Smooth(to, p);
  if (m_Kind == TTrackKind::tkDirection)
    return TurnDirection(m_Values[to - 1], m_Values[to], p);
  return LerpValues(m_Values[to - 1], m_Values[to], p);
}

TVector4 TTrack::Smooth(std::size_t to, float p) const {
  const TVector4 &p1 = m_Values[to - 1];
  const TVector4 &p2 = m_Values[to];
  // Past either end the curve continues the last chord, so the first and last segments of a
  // path leave and arrive along it.
  const TVector4 p0 = to >= 2 ? m_Values[to - 2] : LerpValues(p2, p1, 2);
  const TVector4 p3 = to + 1 < m_Values.size() ? m_Values[to + 1] : LerpValues(p1, p2, 2);
  const TVector4 point = CatmullRom(p0, p1, p2, p3, p);
  if (m_Kind == TTrackKind::tkDirection)
    return NormalizedOr(point, TurnDirection(p1, p2, p));
  return point;
}

// A keyframe track: the values one property takes over time. Keys come in increasing time;
// each carries the easing into it. Before the first key a track gives the first value, after
// the last key the last value.
//
// Numbers, vectors and colours blend component by component (a number uses component 0);
// directions turn over the unit sphere (animation/interpolation.h). A key eased "smooth"
// follows the Catmull-Rom curve through its neighbours instead of a straight line, which
// makes camera paths out of a few keys. Held values (booleans, enumerations, sets, texts,
// references) change at their key's time and ignore easing.
//
// Evaluation neither allocates nor reports; a binding writes the result (animation/binding.h).
#pragma once

#include "animation/easing.h"
#include "components/properties.h"
#include "geometry/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class TTrackKind : uint8_t { tkNumber, tkVector, tkDirection, tkColor, tkHeld };

// Budgets of one title, like those of a description: past them the reader warns once and
// leaves the rest out.
inline constexpr std::size_t MaxTitleTracks = 1 << 14;
inline constexpr std::size_t MaxTrackKeys = 1 << 12;

class TTrack {
public:
  explicit TTrack(TTrackKind kind) : m_Kind(kind) {}

  // Adds a key after the last one; false, and nothing added, when time is not after the last
  // key's or not finite. A direction key must not be of zero length (also false); it is
  // stored normalized.
  bool AddKey(float time, const TEasing &easing, const TVector4 &value);
  bool AddHeldKey(float time, TPropertyValue value);

  // The blended value at time t (not for held tracks).
  TVector4 Evaluate(float t) const;
  // The held key in effect at time t: the last key at or before t, the first before it.
  std::size_t HeldKeyAt(float t) const;
  const TPropertyValue &HeldValue(std::size_t key) const { return m_Held[key]; }

  TTrackKind Kind() const { return m_Kind; }
  std::size_t KeyCount() const { return m_Times.size(); }
  float KeyTime(std::size_t key) const { return m_Times[key]; }
  float EndTime() const { return m_Times.empty() ? 0.0f : m_Times.back(); }

private:
  bool CanAppend(float time) const;
  TVector4 Smooth(std::size_t to, float p) const;

  TTrackKind m_Kind;
  // Kept apart from the values so that the search for the segment walks one dense array.
  std::vector<float> m_Times;
  std::vector<TEasing> m_Easings;
  std::vector<TVector4> m_Values;
  std::vector<TPropertyValue> m_Held;
};

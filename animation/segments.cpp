/*
 * Finds segments by name and maps playing time to title time while one segment loops.
 */
#include "animation/segments.h"

#include <cmath>

const TSegment *FindSegment(const std::vector<TSegment> &segments, std::string_view name) {
  for (const TSegment &segment : segments)
    if (segment.Name == name)
      return &segment;
  return nullptr;
}

TTitleClock::TTitleClock(const TSegment &loop) : m_LoopStart(loop.Start), m_LoopLength(loop.End - loop.Start) {
  if (!(m_LoopLength > 0))
    m_LoopLength = 0;
}

double TTitleClock::TitleTime(double playing) const {
  if (m_ReleasedAt)
    return m_TitleTimeAtRelease + (playing - *m_ReleasedAt);
  if (m_LoopLength <= 0 || playing < m_LoopStart + m_LoopLength)
    return playing;
  // Example: a loop from 2 to 5 at playing time 7 gives 2 + fmod(5, 3) = 4.
  return m_LoopStart + std::fmod(playing - m_LoopStart, m_LoopLength);
}

void TTitleClock::Release(double playing) {
  if (m_ReleasedAt)
    return;
  // Title time is taken before m_ReleasedAt is set, since TitleTime switches on it.
  m_TitleTimeAtRelease = TitleTime(playing);
  m_ReleasedAt = playing;
}

// Segments: named marks on a title's time line ("intro", "hold", "outro"). A program loops
// one of them while it waits (the hold), a recorder records one of them alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TSegment {
  std::string Name;
  float Start = 0;
  float End = 0;
};

const TSegment *FindSegment(const std::vector<TSegment> &segments, std::string_view name);

// Maps the time a title has been playing to the title's own time, looping one segment: the
// title plays up to the segment's end and then repeats the segment until Release. After
// Release it plays on from wherever the loop was, past the segment's end, at normal speed.
// Without a segment to loop, or with one of no length, title time is playing time.
class TTitleClock {
public:
  TTitleClock() = default;
  explicit TTitleClock(const TSegment &loop);

  double TitleTime(double playing) const;
  // From the given playing time on, the loop no longer repeats.
  void Release(double playing);
  bool Looping() const { return m_LoopLength > 0 && !m_ReleasedAt; }

private:
  double m_LoopStart = 0;
  double m_LoopLength = 0;
  std::optional<double> m_ReleasedAt; // playing time of the release
  double m_TitleTimeAtRelease = 0;
};

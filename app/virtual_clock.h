// Timers on a virtual clock, for playing the program without its event loop (the recorder,
// the tests): each enabled timer is due a whole period after it was started or last ticked,
// and the earliest due one ticks next. Time passes only by ticking.
//
// The clock refers to the timers it is given and owns none of them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class TTimer;

class TVirtualClock {
public:
  explicit TVirtualClock(std::vector<TTimer *> timers);

  // Raises OnTimer of the timer due next and returns it; nullptr when none is enabled.
  TTimer *Tick();
  // When the next tick is due, in milliseconds since the clock started; none when no timer is
  // enabled. Timers enabled since the last tick start counting here.
  std::optional<std::uint64_t> NextDue();
  // Milliseconds since the clock started.
  std::uint64_t Now() const { return m_Now; }

private:
  // Starts the timers enabled since the last tick and forgets the stopped ones.
  void Refresh();
  // The index of the timer due next, after Refresh.
  std::optional<std::size_t> Next();

  std::vector<TTimer *> m_Timers;
  std::vector<std::optional<std::uint64_t>> m_Due;
  std::uint64_t m_Now = 0;
};

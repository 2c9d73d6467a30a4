/*
 * Ticks timers in order of their due times, on a clock that moves only to each tick's due time.
 */
#include "app/virtual_clock.h"

#include "window/timer.h"

TVirtualClock::TVirtualClock(std::vector<TTimer *> timers) : m_Timers(std::move(timers)), m_Due(m_Timers.size()) {}

TTimer *TVirtualClock::Tick() {
  Refresh();
  std::optional<std::size_t> next;
  for (std::size_t i = 0; i < m_Timers.size(); ++i)
    if (m_Due[i] && (!next || *m_Due[i] < *m_Due[*next]))
      next = i;
  if (!next)
    return nullptr;
  TTimer *timer = m_Timers[*next];
  m_Now = *m_Due[*next];
  m_Due[*next] = m_Now + timer->EffectiveInterval();
  if (timer->OnTimer)
    timer->OnTimer(timer);
  return timer;
}

void TVirtualClock::Refresh() {
  for (std::size_t i = 0; i < m_Timers.size(); ++i) {
    const bool running = m_Timers[i]->EffectiveInterval() > 0;
    // A running timer keeps its due time even if its interval changed; only after a stop does it
    // get a new one counted from now.
    if (running && !m_Due[i])
      m_Due[i] = m_Now + m_Timers[i]->EffectiveInterval();
    else if (!running)
      m_Due[i].reset();
  }
}

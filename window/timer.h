// A timer component: while Enabled, OnTimer is raised every Interval milliseconds on the
// thread of the message loop.
//
// Owned by its form like any component. Intervals below 10 ms run at 10 ms, the shortest
// period a timer offers; Interval 0 stops the timer. Before each tick is
// dispatched the windows that need painting are painted, so every tick that changes the
// scene is followed by its own frame. Once the application is terminated no timer ticks
// again. An exception from OnTimer goes to the application's error report and the timer
// keeps running.
#pragma once

#include "components/component.h"
#include "components/notify_event.h"

#include <cstdint>

class TTimer : public TComponent {
public:
  static constexpr uint32_t kMinimumInterval = 10;

  explicit TTimer(TComponent *owner);
  ~TTimer() override;

  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return m_Interval; }
  void SetInterval(uint32_t interval);

  // The period the timer really runs at, in milliseconds; 0 when it does not run.
  uint32_t EffectiveInterval() const;

  // Publishes Enabled (default True) and Interval (default 1000).
  void PublishProperties(TPropertyPublisher &publisher) override;

  TNotifyEvent OnTimer;

protected:
  // Raises OnTimer.
  virtual void Timer();

private:
  static void Tick(void *timer);
  void UpdateTimer();

  bool m_Enabled = true;
  uint32_t m_Interval = 1000;
  bool m_Scheduled = false;
};

#include "window/timer.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "window/application.h"
#include "window/protected_call.h"

#include <FL/Fl.H>

#include <algorithm>

TTimer::TTimer(TComponent *owner) : TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer() {
  if (m_Scheduled)
    Fl::remove_timeout(Tick, this);
}

void TTimer::SetEnabled(bool enabled) {
  StoreAndReport(m_Enabled, enabled, [this] { UpdateTimer(); });
}

void TTimer::SetInterval(uint32_t interval) {
  StoreAndReport(m_Interval, interval, [this] { UpdateTimer(); });
}

void TTimer::PublishProperties(TPropertyPublisher &publisher) {
  TComponent::PublishProperties(publisher);
  publisher.Property("Enabled", this, &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  publisher.Property("Interval", this, &TTimer::Interval, &TTimer::SetInterval).Default(1000u);
}

uint32_t TTimer::EffectiveInterval() const {
  if (!m_Enabled || m_Interval == 0)
    return 0;
  return std::max(m_Interval, kMinimumInterval);
}

void TTimer::UpdateTimer() {
  // A changed timer starts a full period from now, like a new one.
  if (m_Scheduled)
    Fl::remove_timeout(Tick, this);
  const uint32_t period = EffectiveInterval();
  m_Scheduled = period != 0;
  if (m_Scheduled)
    Fl::add_timeout(period / 1000.0, Tick, this);
}

void TTimer::Tick(void *data) {
  auto *timer = static_cast<TTimer *>(data);
  // A terminated application gets no more ticks, even those already due in this turn of
  // the loop: the quit comes before any timer.
  if (Application && Application->Terminated()) {
    timer->m_Scheduled = false;
    return;
  }
  // The frame that the previous tick asked for comes before this tick's changes.
  Fl::flush();
  // Scheduled before the handler runs, so that the handler can stop or change the timer.
  Fl::repeat_timeout(timer->EffectiveInterval() / 1000.0, Tick, timer);
  CallProtected(timer, [timer] { timer->Timer(); });
}

void TTimer::Timer() {
  if (OnTimer)
    OnTimer(this);
}

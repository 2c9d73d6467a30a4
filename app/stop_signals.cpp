/*
 * The handler only stores the signal's number in a sig_atomic_t. The recording loop polls
 * StopSignal to stop between ticks.
 */
#include "app/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t Noted = 0;

// A later signal overwrites the one noted before it.
extern "C" void NoteStopSignal(int signal) { Noted = signal; }

} // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  // Writes under way finish rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

int StopSignal() { return Noted; }

const char *SignalName(int signal) {
  switch (signal) {
  case SIGINT: return "SIGINT";
  case SIGTERM: return "SIGTERM";
  // Any other number, 0 included, is named SIGHUP.
  default: return "SIGHUP";
  }
}

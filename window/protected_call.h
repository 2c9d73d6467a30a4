// The trampoline around every handler that the toolkit calls. An exception must never unwind
// through the toolkit's frames: one that escapes the handler goes to the application's
// error report (the standard error box) and the event loop carries on.
#pragma once

#include <exception>

class TPersistent;

// Hands an escaped exception to Application->HandleException, or writes it to stderr when
// no application object exists.
void ReportHandlerException(TPersistent *sender, const std::exception &error) noexcept;

template <class Handler> void CallProtected(TPersistent *sender, Handler &&handler) noexcept {
  try {
    handler();
  } catch (const std::exception &error) {
    ReportHandlerException(sender, error);
  }
}

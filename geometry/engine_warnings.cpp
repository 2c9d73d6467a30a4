#include "geometry/engine_warnings.h"

#include <utility>

namespace {

TEngineWarningHandler &Handler() {
  static TEngineWarningHandler handler;
  return handler;
}

} // namespace

TEngineWarningHandler SetEngineWarningHandler(TEngineWarningHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

void EngineWarning(const std::string &message) {
  if (Handler())
    Handler()(message);
}

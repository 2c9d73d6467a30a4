/*
 * One handler, held in a function-local static, receives every warning. WarningSubject walks up
 * the owners to find a name.
 */
#include "geometry/engine_warnings.h"

#include "components/component.h"

#include <utility>

namespace {

// The handler is made on first call, so warnings raised during other units' static initialization
// still reach it.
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

std::string WarningSubject(const TPersistent &object) {
  for (const TPersistent *step = &object; step; step = step->GetOwner()) {
    std::string path = step->GetNamePath();
    // A path equal to the class name counts as unnamed.
    if (!path.empty() && path != step->ClassName())
      return path;
  }
  return object.ClassName();
}

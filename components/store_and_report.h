// The rule every published setter follows: writing the value a property already holds changes
// nothing and reports nothing; a differing value is stored, then reported (SignalChange,
// MarkStructureChanged, ReportChange, a repaint...). "Differs" is the type's own == unless the
// caller passes the comparison its rule names, such as a bit comparison where writing -0 over +0
// must count as a change. Returns whether the value was stored, for setters that do more after.
#pragma once

#include <functional>
#include <type_traits>

template <class T, class Report, class Same = std::equal_to<>>
bool StoreAndReport(T &field, const std::type_identity_t<T> &value, Report &&report, Same same = {}) {
  if (same(field, value))
    return false;
  field = value;
  report();
  return true;
}

// A BeginUpdate/EndUpdate bracket held for a scope, on anything that has the pair (a collection,
// a scene object, a scene); a null target brackets nothing. The changes made inside report once,
// when the bracket closes.
//
// Failed closes follow the rule of the engine's scoped activations: Close() ends the bracket and
// raises what EndUpdate raises (an unbalanced bracket, a failing report), so a scope that ends
// normally calls Close(). The destructor closes a bracket still open, which happens only when the
// scope is left by an exception, and never throws: that exception is the failure to report, and
// a second one would end the program, so a failure of EndUpdate there is dropped.
#pragma once

#include <utility>

template <class T> class TUpdateScope {
public:
  explicit TUpdateScope(T *target) : m_Target(target) {
    if (m_Target)
      m_Target->BeginUpdate();
  }
  ~TUpdateScope() {
    try {
      Close();
    } catch (...) {
    }
  }
  TUpdateScope(const TUpdateScope &) = delete;
  TUpdateScope &operator=(const TUpdateScope &) = delete;

  void Close() {
    if (T *target = std::exchange(m_Target, nullptr))
      target->EndUpdate();
  }

private:
  T *m_Target;
};

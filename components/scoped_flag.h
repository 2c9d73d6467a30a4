// A flag set for the lifetime of a scope and given back its previous value when the scope ends,
// also when it ends by an exception: the re-entry guards ("already notifying", "drawing the
// master", "rendering") and the tests that switch an implementation flag for one case.
#pragma once

class TScopedFlag {
public:
  explicit TScopedFlag(bool &flag, bool value = true) : m_Flag(flag), m_Saved(flag) { m_Flag = value; }
  ~TScopedFlag() { m_Flag = m_Saved; }
  TScopedFlag(const TScopedFlag &) = delete;
  TScopedFlag &operator=(const TScopedFlag &) = delete;

private:
  bool &m_Flag;
  bool m_Saved;
};

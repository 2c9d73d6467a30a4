// The engine's warning channel: what the engine draws in a reduced form instead of failing (a
// count past its geometry budget, a proxy chain cut at its limit) is reported here, one line
// a case. Single-threaded like the rest of the engine. Nothing listens by default; a program
// that shows warnings (the gallery writes them to standard error) sets a handler.
#pragma once

#include <functional>
#include <string>

class TPersistent;

using TEngineWarningHandler = std::function<void(const std::string &message)>;

// Installs handler (an empty one drops warnings) and returns the one it replaces.
TEngineWarningHandler SetEngineWarningHandler(TEngineWarningHandler handler);
void EngineWarning(const std::string &message);

// How a warning names object: the name of the nearest named object up its owners ("Cube1"),
// else its class name.
std::string WarningSubject(const TPersistent &object);

// Reports a warning about one object at most once.
class TWarnOnce {
public:
  void Warn(const std::string &message) {
    if (m_Reported)
      return;
    m_Reported = true;
    EngineWarning(message);
  }

private:
  bool m_Reported = false;
};

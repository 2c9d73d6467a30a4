// Collects what the engine warns while it lives, and puts the previous listener back after.
#pragma once

#include "geometry/engine_warnings.h"

#include <string>
#include <vector>

class TWarningCapture {
public:
  TWarningCapture() : m_Previous(SetEngineWarningHandler([this](const std::string &m) { Lines.push_back(m); })) {}
  ~TWarningCapture() { SetEngineWarningHandler(m_Previous); }
  TWarningCapture(const TWarningCapture &) = delete;
  TWarningCapture &operator=(const TWarningCapture &) = delete;

  std::vector<std::string> Lines;

private:
  TEngineWarningHandler m_Previous;
};

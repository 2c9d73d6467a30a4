// The one error of titles: what was wrong in a title, and where, as
// "<file>:<line>:<column>: <what was expected or wrong>". Lines and columns count from 1;
// columns count bytes.
#pragma once

#include "platform/exception.h"

#include <string>

struct TTextPosition {
  int Line = 1;
  int Column = 1;
};

class ETitleError : public Exception {
public:
  ETitleError(const std::string &file, TTextPosition at, const std::string &what)
      : Exception(file + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) + ": " + what), m_At(at),
        m_What(what) {}
  TTextPosition At() const { return m_At; }
  // The message without its place.
  const std::string &What() const { return m_What; }

private:
  TTextPosition m_At;
  std::string m_What;
};

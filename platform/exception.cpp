/*
 * Formats the messages of assertion and system-error exceptions, and raises the assertion one only
 * when its condition fails.
 */
#include "platform/exception.h"

#include <cerrno>
#include <cstring>

EAssertionFailed AssertionFailure(const std::string &text, const char *unit, int line) {
  return EAssertionFailed(text + " (" + unit + ", line " + std::to_string(line) + ")");
}

void Assert(bool condition, const std::string &text, const char *unit, int line) {
  if (!condition)
    throw AssertionFailure(text, unit, line);
}

EOSError SystemError(int code, const std::string &description) {
  if (code == 0)
    return EOSError("A system API function failed", 0);
  return EOSError("System Error.  Code: " + std::to_string(code) + ".\n" + description, code);
}

EOSError LastSystemError() {
  // errno is copied once so the code and its text agree; a code of 0 gives SystemError's generic
  // message.
  const int code = errno;
  return SystemError(code, code ? std::strerror(code) : "");
}

// The exception family of the whole program. Every failure that the engine reports is one
// of these; message boxes and tests read Message(). Classes are named after the error they
// stand for so that a handler can catch exactly the one it expects.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : m_Message(std::move(message)) {}
  const std::string &Message() const { return m_Message; }
  const char *what() const noexcept override { return m_Message.c_str(); }

private:
  std::string m_Message;
};

// A failed assertion: "<text> (<unit>, line <line>)".
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
};

// A failed operating-system, X, GLX or EGL call: "System Error.  Code: <n>.\n<text>".
class EOSError : public Exception {
public:
  EOSError(std::string message, int code) : Exception(std::move(message)), m_ErrorCode(code) {}
  int ErrorCode() const { return m_ErrorCode; }

private:
  int m_ErrorCode;
};

// An object was used as a class it does not descend from.
class EInvalidCast : public Exception {
public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

// A persistent object was asked to copy from a source it does not understand.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Builds the failed-assertion exception; the unit and line name the place the rule comes from.
EAssertionFailed AssertionFailure(const std::string &text, const char *unit, int line);

// Raises AssertionFailure(text, unit, line) unless condition holds.
void Assert(bool condition, const std::string &text, const char *unit, int line);

// The error of the last failed system call: code 0 means "no code known".
EOSError SystemError(int code, const std::string &description);
// The same for errno.
EOSError LastSystemError();

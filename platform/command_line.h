// The command lines of our tools (the recorder, the gallery): options read in order, and one
// way to refuse. A refusal prints "program: message" on standard error and ends the process
// with status 2, the usual code for a bad invocation.
#pragma once

#include <string>

struct TPixelSize {
  int Width = 0;
  int Height = 0;
};

class TCommandLine {
public:
  TCommandLine(const char *program, int argc, char **argv);

  // The next argument, or false when none is left.
  bool Next(std::string &argument);
  // The value of the option just read; refused when the command line ends first.
  std::string Value(const std::string &option);

  [[noreturn]] void Refuse(const std::string &message) const;
  // A whole number from 1 to most.
  int PositiveNumber(const std::string &text, const std::string &what, int most = 16384) const;
  // "WIDTHxHEIGHT", each side a positive number.
  TPixelSize Size(const std::string &text) const;

private:
  const char *m_Program;
  int m_Count;
  char **m_Arguments;
  int m_Index = 1;
};

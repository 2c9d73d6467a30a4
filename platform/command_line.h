// The command lines of our programs (the title, the recorder, the gallery): options read in
// order, "--help" and "--version" answered on the spot, and one way to refuse. A refusal prints
// "program: message" on standard error and ends the process with status 2, the usual code for
// a bad invocation.
#pragma once

#include <string>

struct TPixelSize {
  int Width = 0;
  int Height = 0;
};

// A file or folder name as messages show it: a long one keeps its start and its end (the file's
// own name) around "...", so that a message stays one short line.
std::string ShownName(const std::string &name);

class TCommandLine {
public:
  // help is the whole text printed for "--help": usage, options and their defaults.
  TCommandLine(const char *program, int argc, char **argv, std::string help);

  // The next argument, or false when none is left. "--help" and "--version" are answered on
  // standard output and end the process with status 0.
  bool Next(std::string &argument);
  // The value of the option just read; refused when the command line ends first.
  std::string Value(const std::string &option);

  [[noreturn]] void Refuse(const std::string &message) const;
  // A whole number from least to most.
  int Number(const std::string &text, const std::string &what, int least, int most) const;
  // A whole number from 1 to most.
  int PositiveNumber(const std::string &text, const std::string &what, int most = 16384) const;
  // "WIDTHxHEIGHT", each side a positive number.
  TPixelSize Size(const std::string &text) const;
  // A file the program will create: its folder exists and takes new files, and the name is
  // not a folder. Nothing is created. A refusal names the cause.
  std::string OutputFile(const std::string &fileName) const;

private:
  const char *m_Program;
  int m_Count;
  char **m_Arguments;
  std::string m_Help;
  int m_Index = 1;
};

#include "platform/command_line.h"

#include <cstdio>
#include <cstdlib>

TCommandLine::TCommandLine(const char *program, int argc, char **argv)
    : m_Program(program), m_Count(argc), m_Arguments(argv) {}

bool TCommandLine::Next(std::string &argument) {
  if (m_Index >= m_Count)
    return false;
  argument = m_Arguments[m_Index++];
  return true;
}

std::string TCommandLine::Value(const std::string &option) {
  if (m_Index >= m_Count)
    Refuse(option + " needs a value");
  return m_Arguments[m_Index++];
}

void TCommandLine::Refuse(const std::string &message) const {
  std::fprintf(stderr, "%s: %s\n", m_Program, message.c_str());
  std::exit(2);
}

int TCommandLine::PositiveNumber(const std::string &text, const std::string &what, int most) const {
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > most)
    Refuse("invalid " + what + ": '" + text + "'");
  return static_cast<int>(value);
}

TPixelSize TCommandLine::Size(const std::string &text) const {
  const auto x = text.find('x');
  if (x == std::string::npos)
    Refuse("invalid size: '" + text + "' (WIDTHxHEIGHT)");
  return {PositiveNumber(text.substr(0, x), "width"), PositiveNumber(text.substr(x + 1), "height")};
}

/*
 * Reads a program's arguments one by one from index 1, past the program name. Next answers --help
 * and --version before the caller sees them, and Value takes the argument after an option. The
 * number, size and output-file checks all end through Refuse with status 2 on bad input, and
 * ShownName shortens the names shown in those messages.
 */
#include "platform/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

TCommandLine::TCommandLine(const char *program, int argc, char **argv, std::string help)
    : m_Program(program), m_Count(argc), m_Arguments(argv), m_Help(std::move(help)) {}

bool TCommandLine::Next(std::string &argument) {
  if (m_Index >= m_Count)
    return false;
  // The index moves past the argument, so a following Value call takes this option's value.
  argument = m_Arguments[m_Index++];
  if (argument == "--help") {
    std::fputs(m_Help.c_str(), stdout);
    std::exit(0);
  }
  if (argument == "--version") {
    std::printf("%s %s\n", m_Program, TITLEFLY_VERSION);
    std::exit(0);
  }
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

int TCommandLine::Number(const std::string &text, const std::string &what, int least, int most) const {
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Refuses empty text, trailing characters such as "12px", and anything out of range; an
  // overflowing number comes back from strtol at the long limit and fails the range test.
  if (text.empty() || *end != '\0' || value < least || value > most)
    Refuse("invalid " + what + ": '" + text + "' (" + std::to_string(least) + " to " + std::to_string(most) + ")");
  return static_cast<int>(value);
}

int TCommandLine::PositiveNumber(const std::string &text, const std::string &what, int most) const {
  return Number(text, what, 1, most);
}

TPixelSize TCommandLine::Size(const std::string &text) const {
  const auto x = text.find('x');
  if (x == std::string::npos)
    Refuse("invalid size: '" + text + "' (WIDTHxHEIGHT)");
  // Splits at the first x: "640x480" gives 640 and 480, while "640x" leaves an empty height that
  // Number refuses.
  return {PositiveNumber(text.substr(0, x), "width"), PositiveNumber(text.substr(x + 1), "height")};
}

std::string ShownName(const std::string &name) {
  constexpr std::size_t kMost = 72;
  constexpr std::size_t kStart = 24;
  if (name.size() <= kMost)
    return name;
  // Cut between characters, never inside a UTF-8 sequence.
  const auto boundary = [&name](std::size_t at) {
    while (at > 0 && at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
      --at;
    return at;
  };
  const std::size_t head = boundary(kStart);
  // The tail keeps 45 bytes, so head, dots and tail make at most 72. A 100-byte name keeps bytes 0
  // to 23 and 55 to 99, and each cut is moved back off any UTF-8 continuation byte.
  const std::size_t tail = boundary(name.size() - (kMost - kStart - 3));
  return name.substr(0, head) + "..." + name.substr(tail);
}

std::string TCommandLine::OutputFile(const std::string &fileName) const {
  std::error_code error;
  const std::filesystem::path path(fileName);
  // The error_code form means a failed check counts as not a folder and throws nothing.
  if (std::filesystem::is_directory(path, error))
    Refuse("cannot write '" + ShownName(fileName) + "': it is a folder");
  // A bare file name is written to the current folder.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  struct stat status {};
  const char *cause = nullptr;
  const bool found = stat(folder.c_str(), &status) == 0;
  if (found && !S_ISDIR(status.st_mode))
    cause = "it is not a folder";
  else if (!found || access(folder.c_str(), W_OK) != 0)
    cause = std::strerror(errno); // why stat or access failed
  if (cause)
    Refuse("cannot write '" + ShownName(fileName) + "': its folder does not take new files: " + cause);
  return fileName;
}

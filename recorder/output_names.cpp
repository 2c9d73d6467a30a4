/*
 * Builds file names from a pattern holding {NAME} fields. ScanPattern splits the pattern into
 * literal text and field names; PatternNames lists the names, and FillPattern replaces each field
 * with its value after FileNameSafe has made it fit for a file name. Literal text is kept as
 * written, and only field values are cleaned.
 */
#include "recorder/output_names.h"

#include "platform/exception.h"

namespace {

// Each value is cut to at most this many bytes.
constexpr std::size_t kMaxValueBytes = 120;

// Calls use(name) for each {NAME} and text(part) for what lies between.
template <class Text, class Use> void ScanPattern(std::string_view pattern, Text &&text, Use &&use) {
  std::size_t at = 0;
  while (at < pattern.size()) {
    // A '}' with no '{' before it stays as text, and a '{' inside a field becomes part of its
    // name: "{a{b}" names "a{b".
    const std::size_t open = pattern.find('{', at);
    if (open == std::string_view::npos) {
      text(pattern.substr(at));
      return;
    }
    text(pattern.substr(at, open - at));
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos)
      throw Exception("'" + std::string(pattern) + "': a '{' without its '}'");
    if (close == open + 1)
      throw Exception("'" + std::string(pattern) + "': '{}' names no field");
    use(std::string(pattern.substr(open + 1, close - open - 1)));
    at = close + 1;
  }
}

} // namespace

std::string FileNameSafe(std::string_view value) {
  std::string name;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Slashes become '_' so that a value cannot add a folder level, and control bytes become '_'
    // as well.
    name += c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '_' : c;
  }
  if (name.size() > kMaxValueBytes) {
    std::size_t cut = kMaxValueBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
      --cut;
    name.resize(cut);
  }
  if (name.empty())
    return "_";
  // Only the first byte is replaced, so a value of ".." becomes "_.".
  if (name[0] == '.')
    name[0] = '_';
  return name;
}

std::vector<std::string> PatternNames(std::string_view pattern) {
  std::vector<std::string> names;
  ScanPattern(
      pattern, [](std::string_view) {}, [&](const std::string &name) { names.push_back(name); });
  return names;
}

std::string FillPattern(std::string_view pattern, const std::function<std::string(const std::string &)> &valueOf) {
  std::string filled;
  ScanPattern(
      pattern, [&](std::string_view text) { filled += text; },
      [&](const std::string &name) { filled += FileNameSafe(valueOf(name)); });
  return filled;
}

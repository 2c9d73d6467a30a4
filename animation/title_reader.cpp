/*
 * Splits a title's text at its "animation" line, parses that section first so that its fields are
 * known, puts those fields into the object tree's text, builds the tree from it and then binds the
 * animation to the finished tree. The animation section is handed the line it starts on, so its
 * own messages give whole-file line numbers. The description reader's messages are rewritten into
 * file, line and column form, and any other read failure is placed at 1:1.
 */
#include "animation/title_reader.h"

#include "animation/animation_section.h"
#include "components/description.h"
#include "platform/file_path.h"

#include <cstdlib>

namespace {

// Blanks and tabs go from both ends, and a carriage return from the end too, so a CRLF file's
// "animation\r" line still matches.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

// The description reader's "Line <n>: <what>" at the place of that line's first character.
ETitleError FromReadError(const EReadError &error, std::string_view tree, const std::string &file) {
  const std::string &message = error.Message();
  int line = 0;
  const std::size_t colon = message.find(": ");
  if (message.rfind("Line ", 0) != 0 || colon == std::string::npos || (line = std::atoi(message.c_str() + 5)) <= 0)
    return ETitleError(file, {1, 1}, message);
  std::size_t start = 0;
  for (int i = 1; i < line && start != std::string_view::npos; ++i)
    if ((start = tree.find('\n', start)) != std::string_view::npos)
      ++start;
  int column = 1;
  // Each leading blank or tab adds one, so "  object" gives column 3.
  while (start != std::string_view::npos && start < tree.size() && (tree[start] == ' ' || tree[start] == '\t')) {
    ++start;
    ++column;
  }
  return ETitleError(file, {line, column}, message.substr(colon + 2));
}

} // namespace

std::size_t FindAnimationSection(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    // The last line may have no newline; min makes its end the text's end.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (Trimmed(text.substr(start, end - start)) == "animation")
      return start;
    start = end + 1;
  }
  return text.size();
}

TTitle ReadTitle(std::string_view text, const std::string &file, std::span<const TFieldSetting> settings) {
  const std::size_t split = FindAnimationSection(text);
  const std::string_view tree = text.substr(0, split);
  TAnimationText section;
  if (split < text.size()) {
    TTextPosition first{1, 1};
    for (char c : tree)
      first.Line += c == '\n';
    section = ParseAnimationSection(text.substr(split), file, first, settings);
  } else if (!settings.empty()) {
    throw EFieldSetting("--set " + settings.front().Name + ": the title declares no fields");
  }
  const std::string substituted = SubstituteFields(tree, section.Fields, file);
  TTitle title;
  try {
    title.Root = CreateFromDescription(substituted);
  } catch (const EReadError &error) {
    throw FromReadError(error, substituted, file);
  } catch (const EFilerError &error) { // a class the registry does not know
    throw ETitleError(file, {1, 1}, error.Message());
  }
  // Binding needs the built tree, so it comes after the tree is created.
  title.Animation = BindAnimation(std::move(section), *title.Root, file);
  return title;
}

TTitle ReadTitleFile(const std::string &fileName, std::span<const TFieldSetting> settings) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, MaxDescriptionSize);
  // The view points into bytes, which lives until ReadTitle returns.
  return ReadTitle(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), fileName, settings);
}

/*
 * Parses, checks and formats the values of a title's fields, and substitutes their uses into the
 * object tree text. SetFieldFromText parses text by the field's type into a copy, runs
 * CheckFieldValue on that copy and writes it back only when no reason comes back. SubstituteFields
 * walks the text once, keeping line and column so errors point into the file. It replaces each
 * ${name} outside apostrophe-quoted strings with the DescriptionLiteral of the field FindField
 * returns.
 */
#include "animation/fields.h"

#include "components/valuetext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using enum TFieldType;

std::string FormatNumber(double value) { return FormatDouble(value); }

// Expects a leading '#' (ParseColorText checks it) followed by three or four pairs of hex digits;
// c counts channels while i steps over pairs. Example: "#FF8000" gives 255/255, 128/255 and 0,
// with alpha left at 1, and "#FF800080" also sets alpha to 128/255. A single non-hex digit refuses
// the whole text.
bool ParseHexColor(std::string_view text, TVector4 &color) {
  if (text.size() != 7 && text.size() != 9)
    return false;
  TVector4 result{0, 0, 0, 1};
  for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
    int value = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const char ch = text[k];
      const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
      if (digit < 0)
        return false;
      value = value * 16 + digit;
    }
    result[c] = static_cast<float>(value) / 255.0f;
  }
  color = result;
  return true;
}

// Splits on commas, trims spaces around each part and parses it with ParseSingle; three parts
// leave alpha at 1 and four set it. A fifth part is refused before it is parsed, and fewer than
// three are refused after the loop, so both "1, 0.5" and "1,0,0,1,0" fail.
bool ParseColorList(std::string_view text, TVector4 &color) {
  TVector4 result{0, 0, 0, 1};
  int count = 0;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    while (!part.empty() && part.front() == ' ')
      part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
      part.remove_suffix(1);
    float value = 0;
    if (count == 4 || !ParseSingle(part, value))
      return false;
    result[count++] = value;
    if (comma == std::string_view::npos)
      break;
    text.remove_prefix(comma + 1);
  }
  if (count < 3)
    return false;
  color = result;
  return true;
}

} // namespace

bool ParseColorText(std::string_view text, TVector4 &color) {
  return text.starts_with('#') ? ParseHexColor(text, color) : ParseColorList(text, color);
}

bool FieldTypeFromName(std::string_view name, TFieldType &type) {
  if (name == "text")
    type = ftText;
  else if (name == "colour" || name == "color")
    type = ftColor;
  else if (name == "number")
    type = ftNumber;
  else if (name == "font")
    type = ftFont;
  else if (name == "choice")
    type = ftChoice;
  else
    return false;
  return true;
}

const char *FieldTypeName(TFieldType type) {
  switch (type) {
  case ftText: return "text";
  case ftColor: return "colour";
  case ftNumber: return "number";
  case ftFont: return "font";
  case ftChoice: return "choice";
  }
  return "?";
}

std::string CheckFieldValue(const TField &field) {
  switch (field.Type) {
  case ftText: return "";
  case ftColor:
    // The negated test also refuses NaN, which fails both comparisons.
    for (float c : field.Color)
      if (!(c >= 0 && c <= 1))
        return "a colour's red, green, blue and alpha lie within 0..1";
    return "";
  case ftNumber:
    if (!std::isfinite(field.Number))
      return "expected a finite number";
    if (field.Number < field.Min || field.Number > field.Max)
      return "expected a number within " + FormatNumber(field.Min) + ".." + FormatNumber(field.Max);
    return "";
  case ftFont:
    if (field.Text.empty())
      return "expected the name of a font family";
    for (unsigned char c : field.Text)
      if (c < 32)
        return "a font family's name holds no control characters";
    return "";
  case ftChoice:
    // The value must equal one of the names exactly; an empty Choices list refuses every value,
    // and the message then lists nothing.
    for (const std::string &choice : field.Choices)
      if (choice == field.Text)
        return "";
    {
      std::string list;
      for (const std::string &choice : field.Choices)
        list += (list.empty() ? "" : ", ") + choice;
      return "expected one of: " + list;
    }
  }
  return "";
}

std::string SetFieldFromText(TField &field, std::string_view text) {
  TField changed = field;
  switch (field.Type) {
  case ftText:
  case ftFont:
  case ftChoice: changed.Text = std::string(text); break;
  case ftColor:
    if (!ParseColorText(text, changed.Color))
      return "expected a colour as #RRGGBB, #RRGGBBAA or red,green,blue[,alpha] within 0..1";
    break;
  case ftNumber:
    if (!ParseDouble(text, changed.Number))
      return "expected a number";
    break;
  }
  std::string why = CheckFieldValue(changed);
  if (why.empty())
    field = std::move(changed);
  return why;
}

TFieldSetting ParseFieldSetting(std::string_view argument) {
  // Splits at the first '=', so the value may itself hold '=': "a=b=c" gives name "a" and value
  // "b=c". An empty value, as in "a=", is accepted here.
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw EFieldSetting("--set " + std::string(argument) + ": expected NAME=VALUE");
  return {std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1))};
}

std::string DescriptionLiteral(const TField &field) {
  switch (field.Type) {
  case ftText:
  case ftFont: return QuoteString(field.Text);
  case ftChoice: return field.Text;
  case ftNumber: return FormatNumber(field.Number);
  case ftColor: {
    // The "Color" binary value: four little-endian singles in hexadecimal.
    std::string hex = "{";
    // Each of the four floats is written as its four bytes in memory order, two uppercase hex
    // digits per byte, giving 32 digits between the braces.
    for (float c : field.Color) {
      unsigned char bytes[4];
      std::memcpy(bytes, &c, 4);
      for (unsigned char b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
      }
    }
    return hex + "}";
  }
  }
  return "";
}

const TField *FindField(const std::vector<TField> &fields, std::string_view name) {
  for (const TField &field : fields)
    if (field.Name == name)
      return &field;
  return nullptr;
}

std::string SubstituteFields(std::string_view text, const std::vector<TField> &fields, const std::string &file,
                             TTextPosition first) {
  std::string result;
  result.reserve(text.size());
  TTextPosition at = first;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      quoted = false; // a quoted string never spans lines; the reader reports one that does not end
      result += c;
      ++at.Line;
      at.Column = 1;
      ++i;
      continue;
    }
    // Every apostrophe toggles the quoted state, so a doubled apostrophe inside a string toggles
    // twice and leaves it quoted.
    if (c == '\'')
      quoted = !quoted;
    if (!quoted && c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
      // The closing brace must lie on the same line as "${"; a brace found only on a later line
      // counts as unterminated.
      const std::size_t close = text.find('}', i + 2);
      const std::size_t lineEnd = text.find('\n', i);
      if (close == std::string_view::npos || close > lineEnd)
        throw ETitleError(file, at, "expected '}' to end the use of a field");
      const std::string_view name = text.substr(i + 2, close - i - 2);
      const TField *field = FindField(fields, name);
      if (!field)
        throw ETitleError(file, at,
                          "unknown field '" + std::string(name) + "'; fields are declared in the animation section");
      result += DescriptionLiteral(*field);
      // The column advances by the length of the use in the text, not of the literal, so later
      // positions still match the file: "${Title}" moves it by 8.
      at.Column += static_cast<int>(close + 1 - i);
      i = close + 1;
      continue;
    }
    result += c;
    ++at.Column;
    ++i;
  }
  return result;
}

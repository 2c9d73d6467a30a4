/*
 * Reads a title's --set arguments in the encoding its texts use, and describes its fields and
 * segments as JSON. TitleTextsAreUtf8 picks the encoding that TitleFieldSettings parses with.
 * LoadTitleWithArguments reads the file once unchanged to learn that encoding, then again with the
 * parsed settings. RefusedFieldValue tries one value on a copy of a field. FieldsJson builds its
 * text from private helpers that escape strings, print numbers and colours, and describe one
 * field.
 */
#include "app/title_fields.h"

#include "animation/fields.h"
#include "fonts/cp1251.h"
#include "fonts/utf8_text.h"
#include "objects/shaped_text.h"
#include "objects/space_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

// Looks only at the root's direct components: any TSpaceText makes the answer false whatever else
// is there, and a root with neither kind also gives false.
bool TitleTextsAreUtf8(const TComponent &root) {
  bool shaped = false;
  for (int i = 0; i < root.ComponentCount(); ++i) {
    if (dynamic_cast<const TSpaceText *>(root.Components(i)))
      return false;
    shaped = shaped || dynamic_cast<const TGLShapedText *>(root.Components(i));
  }
  return shaped;
}

std::vector<TFieldSetting> TitleFieldSettings(const std::vector<std::string> &arguments, bool utf8) {
  std::vector<TFieldSetting> settings;
  for (const std::string &argument : arguments) {
    TFieldSetting setting = utf8 ? ParseFieldSetting(argument) : FieldSettingFromCommandLine(argument);
    // Dropping the earlier setting of the same name before appending moves that name to the later
    // place: a=1, b=2, a=3 gives b=2, a=3.
    std::erase_if(settings, [&](const TFieldSetting &earlier) { return earlier.Name == setting.Name; });
    settings.push_back(std::move(setting));
  }
  return settings;
}

TTitle LoadTitleWithArguments(const std::string &fileName, const std::vector<std::string> &arguments,
                              std::vector<TFieldSetting> *settings) {
  TTitle title = LoadTitle(fileName);
  if (arguments.empty()) {
    if (settings)
      settings->clear();
    return title;
  }
  const std::vector<TFieldSetting> taken = TitleFieldSettings(arguments, TitleTextsAreUtf8(*title.Root));
  // Releases the first reading before the second is made, so the two titles never exist together.
  title = TTitle{};
  title = LoadTitle(fileName, taken);
  if (settings)
    *settings = taken;
  return title;
}

std::string RefusedFieldValue(const TField &field, const std::string &value, bool utf8) {
  try {
    const std::vector<TFieldSetting> setting = TitleFieldSettings({field.Name + "=" + value}, utf8);
    // The value is tried on a copy, so the caller's field keeps its own value.
    TField changed = field;
    const std::string why = SetFieldFromText(changed, setting[0].Value);
    return why.empty() ? "" : "--set " + field.Name + "=" + value + ": " + why;
  } catch (const EFieldSetting &error) {
    return error.Message();
  }
}

namespace {

// Text as a JSON string. Texts are UTF-8; bytes that are not are a single-byte title's
// Windows-1251.
std::string JsonString(const std::string &bytes) {
  // Bytes that decode whole as UTF-8 are kept as they are; a single byte that does not makes the
  // whole text converted from Windows-1251.
  const std::string text = DecodeUtf8(bytes).FirstError == std::string_view::npos ? bytes : Cp1251ToUtf8(bytes);
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The shortest text that reads back as the same value (a float's own, not its double's).
template <class TNumber> std::string JsonNumber(TNumber value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  // A failed conversion gives 0 rather than an empty, invalid JSON value.
  return error == std::errc{} ? std::string(text, end) : "0";
}

std::string HexColor(const TVector4 &color) {
  std::string hex = "#";
  // Only an opaque colour (alpha at least 1) drops its alpha pair.
  const int components = color[3] >= 1 ? 3 : 4;
  for (int i = 0; i < components; ++i) {
    char pair[3];
    // Each component is clamped to 0..1, scaled and rounded: 0.5 gives 127.5, rounded to 128,
    // written 80.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<int>(std::lround(std::clamp(color[i], 0.0F, 1.0F) * 255)));
    hex += pair;
  }
  return hex;
}

std::string FieldJson(const TField &field) {
  std::string json =
      "{\"name\": " + JsonString(field.Name) + ", \"type\": \"" + FieldTypeName(field.Type) + "\", \"default\": ";
  switch (field.Type) {
  case TFieldType::ftText:
  case TFieldType::ftFont:
  case TFieldType::ftChoice: json += JsonString(field.Text); break;
  case TFieldType::ftColor: json += "\"" + HexColor(field.Color) + "\""; break;
  case TFieldType::ftNumber:
    json += JsonNumber(field.Number);
    // A bound that is not finite is left out of the JSON.
    if (std::isfinite(field.Min))
      json += ", \"min\": " + JsonNumber(field.Min);
    if (std::isfinite(field.Max))
      json += ", \"max\": " + JsonNumber(field.Max);
    break;
  }
  if (field.Type == TFieldType::ftChoice) {
    json += ", \"choices\": [";
    for (std::size_t i = 0; i < field.Choices.size(); ++i)
      json += (i ? ", " : "") + JsonString(field.Choices[i]);
    json += "]";
  }
  return json + "}";
}

} // namespace

std::string FieldsJson(const TTitle &title, const std::string &fileName) {
  const TTitleAnimation &animation = title.Animation;
  std::string json =
      "{\"file\": " + JsonString(fileName) + ", \"duration\": " + JsonNumber(animation.Duration()) + ", \"fields\": [";
  const std::vector<TField> &fields = animation.Fields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    json += std::string(i ? "," : "") + "\n  " + FieldJson(fields[i]);
  // An empty list stays [] on one line; otherwise the closing bracket gets a line of its own.
  json += fields.empty() ? "], \"segments\": [" : "\n], \"segments\": [";
  const std::vector<TSegment> &segments = animation.Segments();
  for (std::size_t i = 0; i < segments.size(); ++i)
    json += std::string(i ? "," : "") + "\n  {\"name\": " + JsonString(segments[i].Name) +
            ", \"start\": " + JsonNumber(segments[i].Start) + ", \"end\": " + JsonNumber(segments[i].End) + "}";
  return json + (segments.empty() ? "]}\n" : "\n]}\n");
}

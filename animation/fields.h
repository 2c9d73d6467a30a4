// Fields: values a title declares with a type and a default, used anywhere in its file as
// ${name}, and set from the command line with --set NAME=VALUE.
//
// Types: text (any bytes), colour (RGBA, 0..1 each), number (with optional min and max),
// font (a font family name: not empty, no control characters) and choice (one of a list of
// names). In the object tree a use stands for one whole value written in the description
// format (text and font as a quoted string, a number as a number, a colour as the 16-byte
// "Color" value, a choice as its bare name); inside a quoted string it is left as it is. In
// the animation section a use is read as the literal of its type.
#pragma once

#include "animation/title_error.h"
#include "geometry/vector_types.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

enum class TFieldType : uint8_t { ftText, ftColor, ftNumber, ftFont, ftChoice };

struct TField {
  std::string Name;
  TFieldType Type = TFieldType::ftText;
  TTextPosition At; // of the declaration
  std::string Text; // text, font, choice
  TVector4 Color{0, 0, 0, 1};
  double Number = 0;
  double Min = -std::numeric_limits<double>::infinity();
  double Max = std::numeric_limits<double>::infinity();
  std::vector<std::string> Choices;
};

// The type's name in a declaration ("text", "colour" or "color", "number", "font", "choice");
// false for any other word.
bool FieldTypeFromName(std::string_view name, TFieldType &type);
const char *FieldTypeName(TFieldType type);

// Why the field's value is not acceptable for its type and limits, or "" when it is.
std::string CheckFieldValue(const TField &field);

// Reads value text as --set gives it into the field (text as is; a colour as #RRGGBB,
// #RRGGBBAA or r,g,b[,a] in 0..1; a number in decimal) and checks it. Returns why it was
// refused, or "" when the field took it; a refused value leaves the field unchanged.
std::string SetFieldFromText(TField &field, std::string_view text);

// A --set argument "NAME=VALUE".
struct TFieldSetting {
  std::string Name;
  std::string Value;
};
// Raises EFieldSetting for an argument without "=" or without a name.
TFieldSetting ParseFieldSetting(std::string_view argument);

class EFieldSetting : public Exception {
public:
  using Exception::Exception;
};

// A colour as #RRGGBB, #RRGGBBAA or red,green,blue[,alpha]; false for anything else.
bool ParseColorText(std::string_view text, TVector4 &color);

// The value in the description's own syntax, for uses in the object tree.
std::string DescriptionLiteral(const TField &field);

const TField *FindField(const std::vector<TField> &fields, std::string_view name);

// The object tree with every ${name} outside quoted strings replaced by its field's
// DescriptionLiteral. Literals never hold a line break, so the description reader's line
// numbers stay those of the file. An unknown or unterminated use raises ETitleError at its
// place; first is the place of text's first character in the file.
std::string SubstituteFields(std::string_view text, const std::vector<TField> &fields, const std::string &file,
                             TTextPosition first = {});

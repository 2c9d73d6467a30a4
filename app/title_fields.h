// What the programs that take a title file do with its fields: read the title with the
// --set arguments, each value taken in the encoding the title's texts use, and describe the
// fields to other programs as JSON.
//
// A title whose texts are all TGLShapedText takes UTF-8, so a --set text may hold any
// character; a title with a TSpaceText (or none at all) keeps its texts in Windows-1251, and
// a --set character outside that code page is refused.
#pragma once

#include "animation/title_player.h"

#include <string>
#include <vector>

class TComponent;

// The title's texts are UTF-8: it has a shaped text and no single-byte one.
bool TitleTextsAreUtf8(const TComponent &root);

// --set arguments "NAME=VALUE" as the title takes them; a later one of a name replaces an
// earlier one. Raises EFieldSetting for a malformed argument or a character the title's
// encoding lacks.
std::vector<TFieldSetting> TitleFieldSettings(const std::vector<std::string> &arguments, bool utf8);

// The title read once as written, to learn its texts' encoding, then with the arguments.
// Raises ETitleError for the file, EFieldSetting for an argument it refuses. settings, when
// given, receives the settings the title was read with.
TTitle LoadTitleWithArguments(const std::string &fileName, const std::vector<std::string> &arguments,
                              std::vector<TFieldSetting> *settings = nullptr);

// Why field refuses value (as --set NAME=VALUE gives it), or "" when it takes it.
std::string RefusedFieldValue(const TField &field, const std::string &value, bool utf8);

// The title's length, fields and segments as JSON, one field a line:
//   {"file": "plain.title", "duration": 0, "fields": [
//     {"name": "text", "type": "text", "default": "Titlefly"}, ...], "segments": [...]}
// A number field has "min" and "max" where it is limited, a choice its "choices", a colour's
// default is "#RRGGBB" (or "#RRGGBBAA" when not opaque).
std::string FieldsJson(const TTitle &title, const std::string &fileName);

/*
 * Stores values as tagged records that the Write methods append in order and the Read methods
 * consume from the front. The single cursor m_Position is shared by NextValue, Take and every
 * reader. Floats are kept as text: WriteSingle and WriteDouble format through valuetext, and
 * ReadSingle and ReadDouble parse only when read, so a value written as a double can be read back
 * as a single. A reader asking for the wrong type throws EFilerError. ToText renders every stored
 * value whatever the cursor position.
 */
#include "components/valuelist.h"

#include "components/valuetext.h"

namespace {

const char *Describe(TValueType type) {
  // The table is indexed by the enum's underlying value, so its order has to follow the
  // declaration order of TValueType.
  constexpr const char *words[] = {"the end of the list", "an integer", "a number", "a string", "a boolean"};
  return words[static_cast<int>(type)];
}

} // namespace

void TValueList::WriteInteger(int64_t value) { m_Values.push_back({TValueType::vaInteger, value, false, {}}); }
// Keeping the formatted text rather than the float means the value is parsed again when it is
// read.
void TValueList::WriteSingle(float value) { WriteFloatText(FormatSingle(value)); }
void TValueList::WriteDouble(double value) { WriteFloatText(FormatDouble(value)); }
void TValueList::WriteBoolean(bool value) { m_Values.push_back({TValueType::vaBoolean, 0, value, {}}); }
void TValueList::WriteString(const std::string &value) { m_Values.push_back({TValueType::vaString, 0, false, value}); }
void TValueList::WriteFloatText(const std::string &text) { m_Values.push_back({TValueType::vaFloat, 0, false, text}); }

TValueType TValueList::NextValue() const {
  // Past the last value this reports vaNull, so any reader asking for a real type fails and its
  // message names what was found instead.
  return m_Position < m_Values.size() ? m_Values[m_Position].Type : TValueType::vaNull;
}

const TValueList::TValue &TValueList::Take(TValueType expected) {
  const TValueType next = NextValue();
  // The throw happens before the cursor moves, so after a mismatch the position still points at
  // the offending value.
  if (next != expected)
    throw EFilerError(std::string("Expected ") + Describe(expected) + " in value list, found " + Describe(next));
  return m_Values[m_Position++];
}

int64_t TValueList::ReadInteger() { return Take(TValueType::vaInteger).Integer; }

float TValueList::ReadSingle() {
  // An integer is accepted where a float is asked for; a stored 3 reads back as 3.0f.
  if (NextValue() == TValueType::vaInteger)
    return static_cast<float>(ReadInteger());
  float value = 0;
  if (!ParseSingle(Take(TValueType::vaFloat).Text, value))
    throw EFilerError("Invalid single-precision number '" + m_Values[m_Position - 1].Text + "'");
  return value;
}

double TValueList::ReadDouble() {
  if (NextValue() == TValueType::vaInteger)
    return static_cast<double>(ReadInteger());
  double value = 0;
  if (!ParseDouble(Take(TValueType::vaFloat).Text, value))
    throw EFilerError("Invalid number '" + m_Values[m_Position - 1].Text + "'");
  return value;
}

bool TValueList::ReadBoolean() { return Take(TValueType::vaBoolean).Boolean; }
std::string TValueList::ReadString() { return Take(TValueType::vaString).Text; }

std::string TValueList::ToText() const {
  std::string text;
  // Values are joined by one space; for example the integer 3 and the string TGLBehaviour give "3
  // 'TGLBehaviour'", and booleans print as True or False.
  for (const TValue &value : m_Values) {
    if (!text.empty())
      text += ' ';
    switch (value.Type) {
    case TValueType::vaInteger: text += std::to_string(value.Integer); break;
    case TValueType::vaFloat: text += value.Text; break;
    case TValueType::vaString: text += QuoteString(value.Text); break;
    case TValueType::vaBoolean: text += value.Boolean ? "True" : "False"; break;
    case TValueType::vaNull: break;
    }
  }
  return text;
}

// A list of values in the description's encodings: what a value-list property holds.
//
// The writer side appends; the reader side reads from the front, in order, and refuses a value
// of another type than the one asked for. The description writer prints a list as
// "(3 'TGLBehaviour' 0 'Name')" and its reader builds one from that text. Tests and stream
// code use it directly as an in-memory stream. Owns its values; reports to no one.
#pragma once

#include "components/filer.h"

#include <cstddef>
#include <string>
#include <vector>

class TValueList : public TValueWriter, public TValueReader {
public:
  struct TValue {
    TValueType Type = TValueType::vaNull;
    int64_t Integer = 0;
    bool Boolean = false;
    // vaString: the bytes; vaFloat: the number as written (read as single or double on demand).
    std::string Text;
  };

  void WriteInteger(int64_t value) override;
  void WriteSingle(float value) override;
  void WriteDouble(double value) override;
  void WriteBoolean(bool value) override;
  void WriteString(const std::string &value) override;
  // Adds a number whose text was read from a description, without checking it.
  void WriteFloatText(const std::string &text);

  TValueType NextValue() const override;
  int64_t ReadInteger() override;
  float ReadSingle() override;
  double ReadDouble() override;
  bool ReadBoolean() override;
  std::string ReadString() override;

  const std::vector<TValue> &Values() const { return m_Values; }
  std::size_t Position() const { return m_Position; }
  // Every value as description text, separated by spaces, without the parentheses.
  std::string ToText() const;

private:
  const TValue &Take(TValueType expected);

  std::vector<TValue> m_Values;
  std::size_t m_Position = 0;
};

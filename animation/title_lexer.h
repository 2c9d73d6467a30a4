// The tokens of a title's animation section. It reads like the description format: names,
// numbers, quoted strings with #codes ('Fly '#200), plus tuples in parentheses, colours as
// #RRGGBB or #RRGGBBAA, sets in brackets, "//" comments to the end of a line, and ${name} for
// a field, which reads as the literal of the field's type at the place of the use.
#pragma once

#include "animation/fields.h"
#include "animation/title_error.h"
#include "geometry/vector_types.h"

#include <string>
#include <string_view>
#include <vector>

enum class TTokenKind : uint8_t {
  tkEnd,    // of the text
  tkWord,   // a name, a dotted path, an easing name
  tkNumber, //
  tkString, // bytes, #codes joined
  tkColor,  // #RRGGBB[AA] or a colour field
  tkSymbol  // ( ) , [ ]
};

struct TToken {
  TTokenKind Kind = TTokenKind::tkEnd;
  std::string Text; // word, string bytes, symbol
  double Number = 0;
  TVector4 Color{0, 0, 0, 1};
  TTextPosition At;

  bool Is(TTokenKind kind, std::string_view text) const { return Kind == kind && Text == text; }
  // For messages: "'word'", "the number 2", "the end of the file".
  std::string Describe() const;
};

class TTitleLexer {
public:
  // text starts at the place first of the file; fields are looked up as they are declared by
  // then (the list may grow while lexing).
  TTitleLexer(std::string_view text, std::string file, TTextPosition first, const std::vector<TField> &fields);

  const TToken &Peek();
  TToken Next();
  [[noreturn]] void Fail(TTextPosition at, const std::string &what) const;
  const std::string &File() const { return m_File; }

private:
  TToken Read();
  void SkipBlanks();
  char At(std::size_t offset = 0) const { return m_Pos + offset < m_Text.size() ? m_Text[m_Pos + offset] : '\0'; }
  void Advance(std::size_t count = 1);
  bool IsHexColorAhead() const;
  void ReadString(TToken &token);
  void ReadFieldUse(TToken &token);

  std::string_view m_Text;
  std::string m_File;
  std::size_t m_Pos = 0;
  TTextPosition m_Here;
  const std::vector<TField> &m_Fields;
  bool m_Peeked = false;
  TToken m_Peek;
};

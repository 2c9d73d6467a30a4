/*
 * Turns the animation text of a title into tokens on demand: Peek reads one token ahead and keeps
 * it, and Next hands that token over and clears it. Read skips blanks and "//" comments, then
 * picks the kind by the first one or two characters: a word, a number, a quoted or #code string, a
 * colour, a field use, or one of five symbols. Advance is the only step that moves the position,
 * and it keeps line and column in step, so each token and each error carries the place where it
 * began. Each error leaves through Fail as an ETitleError naming the file.
 */
#include "animation/title_lexer.h"

#include "components/description.h"
#include "components/valuetext.h"

#include <cctype>
#include <cmath>

namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// '.' and '-' are word characters, so a dotted path such as a.b-c reads as one word once a letter
// or '_' has started it.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'; }
bool IsNumberChar(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

} // namespace

std::string TToken::Describe() const {
  switch (Kind) {
  case TTokenKind::tkEnd: return "the end of the file";
  case TTokenKind::tkNumber: return "the number " + FormatDouble(Number);
  case TTokenKind::tkString: return "a string";
  case TTokenKind::tkColor: return "a colour";
  // Words and symbols land here; the text is cut to 64 bytes so that a long word cannot swamp a
  // message.
  default: return "'" + Text.substr(0, 64) + "'";
  }
}

TTitleLexer::TTitleLexer(std::string_view text, std::string file, TTextPosition first,
                         const std::vector<TField> &fields)
    : m_Text(text), m_File(std::move(file)), m_Here(first), m_Fields(fields) {}

void TTitleLexer::Fail(TTextPosition at, const std::string &what) const { throw ETitleError(m_File, at, what); }

const TToken &TTitleLexer::Peek() {
  if (!m_Peeked) {
    m_Peek = Read();
    m_Peeked = true;
  }
  return m_Peek;
}

// The token is moved out, so a reference taken from Peek no longer holds it after this call.
TToken TTitleLexer::Next() {
  Peek();
  m_Peeked = false;
  return std::move(m_Peek);
}

// Stops at the end of the text, so a count past the end does no harm; columns count bytes, and
// '\r' is counted as a column.
void TTitleLexer::Advance(std::size_t count) {
  for (; count > 0 && m_Pos < m_Text.size(); --count, ++m_Pos) {
    if (m_Text[m_Pos] == '\n') {
      ++m_Here.Line;
      m_Here.Column = 1;
    } else {
      ++m_Here.Column;
    }
  }
}

void TTitleLexer::SkipBlanks() {
  while (m_Pos < m_Text.size()) {
    const char c = At();
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      Advance();
    } else if (c == '/' && At(1) == '/') {
      // The comment ends before its newline, and the next pass of the loop takes the newline as a
      // blank.
      while (m_Pos < m_Text.size() && At() != '\n')
        Advance();
    } else {
      break;
    }
  }
}

TToken TTitleLexer::Read() {
  SkipBlanks();
  TToken token;
  token.At = m_Here;
  const char c = At();
  if (m_Pos >= m_Text.size())
    return token;
  if (IsWordStart(c)) {
    const std::size_t start = m_Pos;
    while (IsWordChar(At()))
      Advance();
    token.Kind = TTokenKind::tkWord;
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
  } else if (std::isdigit(static_cast<unsigned char>(c)) ||
             ((c == '-' || c == '+' || c == '.') && IsNumberChar(At(1)))) {
    const std::size_t start = m_Pos;
    Advance();
    // An exponent's sign belongs to the number; any other sign starts the next token.
    while (IsNumberChar(At()) &&
           !((At() == '-' || At() == '+') && !(m_Text[m_Pos - 1] == 'e' || m_Text[m_Pos - 1] == 'E')))
      Advance();
    token.Kind = TTokenKind::tkNumber;
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
    // A parse that yields infinity or NaN is refused as well.
    if (!ParseDouble(token.Text, token.Number) || !std::isfinite(token.Number))
      Fail(token.At, "expected a number, found '" + token.Text.substr(0, 64) + "'");
  } else if (c == '\'' || (c == '#' && !IsHexColorAhead() && std::isdigit(static_cast<unsigned char>(At(1))))) {
    ReadString(token);
  } else if (c == '#') {
    const std::size_t start = m_Pos;
    Advance();
    // Any count of hex digits is taken here and ParseColorText judges the length, so "#ABC" fails
    // with the colour message.
    while (std::isxdigit(static_cast<unsigned char>(At())))
      Advance();
    token.Kind = TTokenKind::tkColor;
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
    if (!ParseColorText(token.Text, token.Color))
      Fail(token.At, "expected a colour as #RRGGBB or #RRGGBBAA, found '" + token.Text.substr(0, 64) + "'");
  } else if (c == '$' && At(1) == '{') {
    ReadFieldUse(token);
  } else if (c == '(' || c == ')' || c == ',' || c == '[' || c == ']') {
    token.Kind = TTokenKind::tkSymbol;
    token.Text = std::string(1, c);
    Advance();
  } else {
    // A byte that cannot be printed is shown as #code, the same form a string uses for it.
    Fail(token.At,
         std::string("unexpected character '") +
             (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                          : "#" + std::to_string(static_cast<unsigned char>(c))) +
             "'");
  }
  return token;
}

// Six or eight hexadecimal digits after '#' make a colour; fewer decimal digits a character
// code of a string, as in descriptions.
bool TTitleLexer::IsHexColorAhead() const {
  // n starts at 1 to count the '#', so 7 means six digits and 9 means eight.
  std::size_t n = 1;
  while (std::isxdigit(static_cast<unsigned char>(At(n))))
    ++n;
  return n == 7 || n == 9;
}

// 'text' pieces and #code pieces, joined without spaces, as in descriptions.
void TTitleLexer::ReadString(TToken &token) {
  token.Kind = TTokenKind::tkString;
  // Pieces follow one another with no blanks between them, because none are skipped: 'Fly '#200
  // gives "Fly " followed by byte 200. The loop ends at the first character that starts neither
  // kind of piece.
  while (true) {
    if (At() == '\'') {
      const TTextPosition start = m_Here;
      Advance();
      while (true) {
        // A string cannot run across a line break.
        if (m_Pos >= m_Text.size() || At() == '\n' || At() == '\r')
          Fail(start, "expected ' to end the string");
        // A doubled quote stands for one quote: the first is skipped and the second appended, so
        // 'it''s' gives it's.
        if (At() == '\'') {
          if (At(1) != '\'')
            break;
          Advance();
        }
        token.Text += At();
        Advance();
      }
      Advance();
    } else if (At() == '#' && std::isdigit(static_cast<unsigned char>(At(1)))) {
      const TTextPosition start = m_Here;
      Advance();
      int code = 0;
      // Reading stops once code reaches 256, which keeps it from growing without bound: "#2560"
      // stops at 256 and fails, and its last 0 is never read.
      while (std::isdigit(static_cast<unsigned char>(At())) && code < 256) {
        code = code * 10 + (At() - '0');
        Advance();
      }
      if (code > 255)
        Fail(start, "expected a character code within 0..255");
      token.Text += static_cast<char>(code);
    } else {
      break;
    }
    // The length is checked after each whole piece, not after each byte, and the error is placed
    // at the start of the token.
    if (token.Text.size() > MaxDescriptionString)
      Fail(token.At, "the string is longer than the limit of " + std::to_string(MaxDescriptionString) + " bytes");
  }
}

void TTitleLexer::ReadFieldUse(TToken &token) {
  Advance(2);
  const std::size_t start = m_Pos;
  while (IsWordChar(At()))
    Advance();
  const std::string name(m_Text.substr(start, m_Pos - start));
  if (At() != '}')
    Fail(token.At, "expected '}' to end the use of a field");
  Advance();
  // Only fields declared before this use are found.
  const TField *field = FindField(m_Fields, name);
  if (!field)
    Fail(token.At, "unknown field '" + name + "'; expected a field declared above its use");
  // The field's type decides the kind, so the parser takes the field as a literal. Number and
  // colour tokens carry the field's value, a choice reads as a word, and every other type reads as
  // a string. Text is set to the field's text in every case.
  switch (field->Type) {
  case TFieldType::ftNumber:
    token.Kind = TTokenKind::tkNumber;
    token.Number = field->Number;
    break;
  case TFieldType::ftColor:
    token.Kind = TTokenKind::tkColor;
    token.Color = field->Color;
    break;
  case TFieldType::ftChoice: token.Kind = TTokenKind::tkWord; break;
  default: token.Kind = TTokenKind::tkString; break;
  }
  token.Text = field->Text;
}

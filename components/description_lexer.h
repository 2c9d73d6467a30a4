// The tokens of a description (components/description.h): names and dotted paths, integers
// (decimal, or hexadecimal after '$'), floats (also Inf, -Inf and NaN), strings of quoted runs
// and #nnn character codes, binary values between braces, and the symbols = : [ ] , < > ( ).
// Spaces, tabs and line breaks (CR, LF or CR LF) separate tokens; each token carries the line
// it starts on. The reader owns one lexer over the text it reads.
//
// What cannot be a token raises EReadError "Line <n>: <what is wrong>", as the reader's own
// failures do (FailDescription); strings and binary values stop at the description's limits.
#pragma once

#include "components/description.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TTokenKind : std::uint8_t { tkEnd, tkIdent, tkInteger, tkFloat, tkString, tkBinary, tkSymbol };

struct TToken {
  TTokenKind Kind = TTokenKind::tkEnd;
  int Line = 1;
  // tkIdent, tkInteger, tkFloat: the text; tkString: the bytes; tkSymbol: the character.
  std::string Text;
  // tkBinary: the bytes.
  std::vector<std::uint8_t> Bytes;
};

// The token as a message names it: "'Caption'", "a string", "end of description".
std::string DescribeToken(const TToken &token);

// Raises EReadError "Line <line>: <message>", names in the message cut to 64 characters.
[[noreturn]] void FailDescription(int line, const std::string &message);

class TDescriptionLexer {
public:
  // The text must outlive the lexer. Scans the first token at once.
  explicit TDescriptionLexer(std::string_view text) : m_Text(text) { m_Next = Scan(); }

  const TToken &Peek() const { return m_Next; }
  TToken Next() {
    TToken token = std::move(m_Next);
    m_Next = Scan();
    return token;
  }

private:
  char At(std::size_t i) const;
  // Steps over one line break, CR, LF or CR LF, counting it; false when none is here.
  bool SkipLineBreak();
  bool AtEnd() const;
  TToken Scan();
  std::string_view Word();
  TToken &ScanIdent(TToken &token);
  TToken &ScanNumber(TToken &token);
  TToken &ScanHexInteger(TToken &token);
  TToken &ScanString(TToken &token);
  TToken &ScanBinary(TToken &token);

  std::string_view m_Text;
  std::size_t m_Pos = 0;
  int m_Line = 1;
  TToken m_Next;
};

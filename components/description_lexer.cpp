/*
 * Splits description text into tokens for the reader: identifiers (a dotted path is one token),
 * integers, floats, strings, binary values and one-character symbols, each tagged with the line it
 * starts on. Scan skips spaces, tabs and line breaks while counting lines, then picks one scanner
 * by the first character, and that scanner moves m_Pos past the token. Each malformed or oversized
 * token raises EReadError through FailDescription, prefixed "Line <n>: ". Length limits are
 * checked as characters are taken, before any conversion.
 */
#include "components/description_lexer.h"

namespace {

// Longer number tokens are refused before any conversion is tried.
constexpr std::size_t MaxNumberText = 64;

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Only valid after IsHexDigit; setting bit 0x20 turns 'A'-'F' into 'a'-'f', so 'B' gives 11.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// A character as it can be shown in a message.
std::string Shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 32 && byte < 127)
    return std::string("'") + c + "'";
  // Bytes that cannot be printed are shown by code, so a tab appears as #9.
  return "#" + std::to_string(byte);
}

std::string LinePrefix(int line) { return "Line " + std::to_string(line) + ": "; }

// Names and paths taken from the text are shown up to this length in messages.
constexpr std::size_t MaxShownName = 64;

// The message with every name or path longer than MaxShownName cut there and marked "...".
std::string CutLongNames(const std::string &message) {
  std::string shown;
  std::size_t run = 0;
  for (const char c : message) {
    // The run counts consecutive identifier characters and dots, and any other character resets
    // it. A 70-character path keeps its first 64 characters, then "...", and drops the last 6.
    run = IsIdentChar(c) || c == '.' ? run + 1 : 0;
    if (run <= MaxShownName)
      shown += c;
    else if (run == MaxShownName + 1)
      shown += "...";
  }
  return shown;
}

} // namespace

void FailDescription(int line, const std::string &message) {
  throw EReadError(LinePrefix(line) + CutLongNames(message));
}

std::string DescribeToken(const TToken &token) {
  switch (token.Kind) {
  case TTokenKind::tkEnd: return "end of description";
  case TTokenKind::tkIdent:
  case TTokenKind::tkInteger:
  case TTokenKind::tkFloat:
  case TTokenKind::tkSymbol: return "'" + token.Text + "'";
  case TTokenKind::tkString: return "a string";
  case TTokenKind::tkBinary: return "a binary value";
  }
  return {};
}

// Reading past the end yields '\0', which matches none of the classes tested, so lookahead needs
// no bounds check.
char TDescriptionLexer::At(std::size_t i) const { return i < m_Text.size() ? m_Text[i] : '\0'; }

bool TDescriptionLexer::SkipLineBreak() {
  // CR LF counts as one break, so CR-only, LF-only and CR LF text give the same line numbers.
  if (At(m_Pos) == '\r')
    m_Pos += At(m_Pos + 1) == '\n' ? 2 : 1;
  else if (At(m_Pos) == '\n')
    ++m_Pos;
  else
    return false;
  ++m_Line;
  return true;
}

bool TDescriptionLexer::AtEnd() const { return m_Pos >= m_Text.size(); }

TToken TDescriptionLexer::Scan() {
  while (!AtEnd()) {
    const char c = m_Text[m_Pos];
    // SkipLineBreak advances by itself on a break, so only spaces and tabs are stepped over below.
    // Any other character ends the loop.
    if (c != ' ' && c != '\t' && !SkipLineBreak())
      break;
    if (c == ' ' || c == '\t')
      ++m_Pos;
  }
  TToken token;
  token.Line = m_Line;
  if (AtEnd())
    return token;
  const char c = m_Text[m_Pos];
  if (IsIdentStart(c))
    return ScanIdent(token);
  // A sign starts a number only before a digit or a letter (for Inf and NaN). A lone sign falls
  // through to the unexpected-character error.
  if (IsDigit(c) || ((c == '-' || c == '+') && (IsDigit(At(m_Pos + 1)) || IsIdentStart(At(m_Pos + 1)))))
    return ScanNumber(token);
  if (c == '$')
    return ScanHexInteger(token);
  if (c == '\'' || c == '#')
    return ScanString(token);
  if (c == '{')
    return ScanBinary(token);
  if (c == '=' || c == ':' || c == '[' || c == ']' || c == ',' || c == '<' || c == '>' || c == '(' || c == ')') {
    token.Kind = TTokenKind::tkSymbol;
    token.Text = std::string(1, c);
    ++m_Pos;
    return token;
  }
  // FailDescription always throws, so nothing is returned here.
  FailDescription(m_Line, "unexpected character " + Shown(c));
}

std::string_view TDescriptionLexer::Word() {
  const std::size_t start = m_Pos;
  while (!AtEnd() && IsIdentChar(m_Text[m_Pos]))
    ++m_Pos;
  return m_Text.substr(start, m_Pos - start);
}

TToken &TDescriptionLexer::ScanIdent(TToken &token) {
  // A dotted path ("Position.Coordinates") is one token.
  const std::size_t start = m_Pos;
  Word();
  // A dot joins the path only before an identifier start, so in "A.1" the token stops at "A".
  while (At(m_Pos) == '.' && IsIdentStart(At(m_Pos + 1))) {
    ++m_Pos;
    Word();
  }
  token.Text = std::string(m_Text.substr(start, m_Pos - start));
  token.Kind = TTokenKind::tkIdent;
  return token;
}

TToken &TDescriptionLexer::ScanNumber(TToken &token) {
  // A plus sign changes nothing and is left out of the token, so that every number reads
  // the same with or without it.
  if (m_Text[m_Pos] == '+')
    ++m_Pos;
  const std::size_t start = m_Pos;
  if (m_Text[m_Pos] == '-')
    ++m_Pos;
  // After a sign only the words Inf and NaN are accepted. "-Inf" becomes the float token "-Inf",
  // and "+NaN" becomes "NaN".
  if (IsIdentStart(At(m_Pos))) {
    const std::string_view word = Word();
    if (word != "Inf" && word != "NaN")
      FailDescription(m_Line, "expected a number after the sign");
    token.Kind = TTokenKind::tkFloat;
    token.Text = std::string(m_Text.substr(start, m_Pos - start));
    return token;
  }
  bool isFloat = false;
  auto digits = [&] {
    while (IsDigit(At(m_Pos)))
      if (++m_Pos - start > MaxNumberText)
        FailDescription(m_Line, "number too long");
  };
  digits();
  // The dot must be followed by a digit. Otherwise "1." stops before the dot, and the check below
  // refuses it as malformed.
  if (At(m_Pos) == '.' && IsDigit(At(m_Pos + 1))) {
    isFloat = true;
    ++m_Pos;
    digits();
  }
  if ((At(m_Pos) == 'e' || At(m_Pos) == 'E') &&
      (IsDigit(At(m_Pos + 1)) || ((At(m_Pos + 1) == '-' || At(m_Pos + 1) == '+') && IsDigit(At(m_Pos + 2))))) {
    isFloat = true;
    // Steps over 'e' plus either the sign or the first exponent digit. "1e+5" skips "e+" and
    // digits() reads "5"; "1e5" skips "e5".
    m_Pos += 2;
    digits();
  }
  // A number glued to a letter, underscore or dot, such as "12abc" or "1.2.3", is refused rather
  // than split into two tokens.
  if (IsIdentChar(At(m_Pos)) || At(m_Pos) == '.')
    FailDescription(m_Line, "malformed number");
  token.Kind = isFloat ? TTokenKind::tkFloat : TTokenKind::tkInteger;
  token.Text = std::string(m_Text.substr(start, m_Pos - start));
  return token;
}

TToken &TDescriptionLexer::ScanHexInteger(TToken &token) {
  // The token keeps its '$', as in "$FF", and the length limit counts it.
  const std::size_t start = m_Pos++;
  while (!AtEnd() && IsHexDigit(m_Text[m_Pos])) {
    ++m_Pos;
    if (m_Pos - start > MaxNumberText)
      FailDescription(m_Line, "number too long");
  }
  // A lone "$" is refused, and so is "$FG", because 'G' is an identifier character.
  if (m_Pos == start + 1 || IsIdentChar(At(m_Pos)))
    FailDescription(m_Line, "bad hexadecimal number");
  token.Kind = TTokenKind::tkInteger;
  token.Text = std::string(m_Text.substr(start, m_Pos - start));
  return token;
}

TToken &TDescriptionLexer::ScanString(TToken &token) {
  token.Kind = TTokenKind::tkString;
  std::string &bytes = token.Text;
  auto add = [&](char c) {
    if (bytes.size() >= MaxDescriptionString)
      FailDescription(token.Line, "string longer than " + std::to_string(MaxDescriptionString) + " bytes");
    bytes += c;
  };
  // A string is a run of quoted parts and #codes with no space between them. 'Title '#200#192
  // gives "Title " followed by two bytes.
  while (At(m_Pos) == '\'' || At(m_Pos) == '#') {
    if (m_Text[m_Pos] == '#') {
      ++m_Pos;
      const std::size_t start = m_Pos;
      unsigned code = 0;
      // At most four digits are read. "#0065" gives 65, while a fifth digit or a value over 255
      // fails.
      while (IsDigit(At(m_Pos)) && m_Pos - start < 4)
        code = code * 10 + static_cast<unsigned>(m_Text[m_Pos++] - '0');
      if (m_Pos == start)
        FailDescription(m_Line, "expected a character code after '#'");
      if (code > 255 || IsDigit(At(m_Pos)))
        FailDescription(m_Line, "character code above 255");
      add(static_cast<char>(code));
      continue;
    }
    ++m_Pos;
    while (true) {
      // A quoted part cannot span lines. The error names the line where the string began.
      if (AtEnd() || m_Text[m_Pos] == '\n' || m_Text[m_Pos] == '\r')
        FailDescription(token.Line, "unterminated string");
      const char c = m_Text[m_Pos++];
      // A doubled quote adds one literal quote; a single quote ends the part.
      if (c == '\'') {
        if (At(m_Pos) != '\'')
          break;
        ++m_Pos;
      }
      add(c);
    }
  }
  return token;
}

TToken &TDescriptionLexer::ScanBinary(TToken &token) {
  token.Kind = TTokenKind::tkBinary;
  ++m_Pos;
  // Holds the pending first digit of a pair, or -1. Spaces and line breaks do not reset it, so "{8
  // 0}" gives one byte, 0x80.
  int high = -1;
  while (true) {
    if (AtEnd())
      FailDescription(token.Line, "unterminated binary value, expected '}'");
    if (SkipLineBreak())
      continue;
    const char c = m_Text[m_Pos++];
    if (c == '}')
      break;
    if (c == ' ' || c == '\t')
      continue;
    if (!IsHexDigit(c))
      FailDescription(m_Line, "bad hexadecimal digit " + Shown(c) + " in binary value");
    if (high < 0) {
      high = HexValue(c);
      continue;
    }
    if (token.Bytes.size() >= MaxDescriptionBinary)
      FailDescription(token.Line, "binary value longer than " + std::to_string(MaxDescriptionBinary) + " bytes");
    token.Bytes.push_back(static_cast<std::uint8_t>(high << 4 | HexValue(c)));
    high = -1;
  }
  if (high >= 0)
    FailDescription(m_Line, "odd number of hexadecimal digits in binary value");
  return token;
}

// The tokens of the description format, apart from the reader that gives them meaning.
#include "components/description_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum TTokenKind;

// A token as "<kind> <text> @<line>", strings and binary values as their bytes in decimal.
std::string Shown(const TToken &token) {
  // The names are looked up by the kind's underlying value, so their order must match the order of
  // TTokenKind's enumerators.
  static const char *const kinds[] = {"end", "ident", "int", "float", "string", "binary", "symbol"};
  std::string shown = kinds[static_cast<int>(token.Kind)];
  // Strings keep their bytes in Text and binary values in Bytes. Both are shown as decimal bytes
  // so quotes, control codes and bytes above 127 compare plainly: 'it''s' becomes 105 116 39 115.
  if (token.Kind == tkString || token.Kind == tkBinary) {
    const std::vector<std::uint8_t> bytes =
        token.Kind == tkString ? std::vector<std::uint8_t>(token.Text.begin(), token.Text.end()) : token.Bytes;
    for (const std::uint8_t b : bytes)
      shown += " " + std::to_string(b);
  } else if (token.Kind != tkEnd) {
    shown += " " + token.Text;
  }
  return shown + " @" + std::to_string(token.Line);
}

// Scans the whole text and keeps the end token too, so every expected list ends with "end @n". A
// read error from Next is passed out to the caller.
std::vector<std::string> Tokens(std::string_view text) {
  TDescriptionLexer lexer(text);
  std::vector<std::string> tokens;
  while (true) {
    const TToken token = lexer.Next();
    tokens.push_back(Shown(token));
    if (token.Kind == tkEnd)
      return tokens;
  }
}

TEST(DescriptionLexer, ScansEachKindOfToken) {
  struct Case {
    const char *text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"", {"end @1"}},
      {"object Form1: TForm1", {"ident object @1", "ident Form1 @1", "symbol : @1", "ident TForm1 @1", "end @1"}},
      {"Position.Coordinates = [a,b]",
       {"ident Position.Coordinates @1", "symbol = @1", "symbol [ @1", "ident a @1", "symbol , @1", "ident b @1",
        "symbol ] @1", "end @1"}},
      {"-12 +7 $1F 1.5 2e3 -1.5E-2 -Inf NaN +Inf",
       {"int -12 @1", "int 7 @1", "int $1F @1", "float 1.5 @1", "float 2e3 @1", "float -1.5E-2 @1", "float -Inf @1",
        "ident NaN @1", "float Inf @1", "end @1"}},
      {"'it''s'#13#10'x' ''", {"string 105 116 39 115 13 10 120 @1", "string @1", "end @1"}},
      {"#0#255", {"string 0 255 @1", "end @1"}},
      {"{0aFF\r\n 10} {}", {"binary 10 255 16 @1", "binary @2", "end @2"}},
      {"<item\r\rend>\n(1)",
       {"symbol < @1", "ident item @1", "ident end @3", "symbol > @3", "symbol ( @4", "int 1 @4", "symbol ) @4",
        "end @4"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tokens(c.text), c.tokens);
  }
}

TEST(DescriptionLexer, RefusesWhatIsNoTokenNamingItsLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"a\n  ;", "Line 2: unexpected character ';'"},
      {"\x01", "Line 1: unexpected character #1"},
      {"-x", "Line 1: expected a number after the sign"},
      {"A.1", "Line 1: unexpected character '.'"},
      {"12ab", "Line 1: malformed number"},
      {"1.2.3", "Line 1: malformed number"},
      {"$", "Line 1: bad hexadecimal number"},
      {"$1G", "Line 1: bad hexadecimal number"},
      {std::string(65, '7'), "Line 1: number too long"},
      {"\n'abc", "Line 2: unterminated string"},
      {"'ab\ncd'", "Line 1: unterminated string"},
      {"#", "Line 1: expected a character code after '#'"},
      {"#256", "Line 1: character code above 255"},
      {"#00001", "Line 1: character code above 255"},
      {"{0A\n", "Line 1: unterminated binary value, expected '}'"},
      {"{0\nAG}", "Line 2: bad hexadecimal digit 'G' in binary value"},
      {"{ABC}", "Line 1: odd number of hexadecimal digits in binary value"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Tokens(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(DescriptionLexer, StopsAStringAtTheLimit) {
  const std::string atLimit = "'" + std::string(MaxDescriptionString, 'x') + "'";
  EXPECT_EQ(TDescriptionLexer(atLimit).Peek().Text.size(), MaxDescriptionString);
  const std::string pastLimit = "\n" + atLimit + "#65";
  try {
    TDescriptionLexer lexer(pastLimit);
    ADD_FAILURE() << "no error";
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message(), "Line 2: string longer than " + std::to_string(MaxDescriptionString) + " bytes");
  }
}

} // namespace

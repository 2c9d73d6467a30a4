/*
 * Checks the Windows-1251 conversions against the C library's iconv, one byte at a time, then
 * checks that all 256 bytes survive a round trip. Fixed Cyrillic samples are converted both ways,
 * and text the code page cannot hold must turn into '?'.
 */
#include "fonts/cp1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

// The C library's own Windows-1251 converter, used as the independent reference.
std::string IconvToUtf8(const std::string &bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)); // NOLINT(performance-no-int-to-ptr): iconv's failure value
  std::string in = bytes;
  // Four output bytes per input byte is the most UTF-8 needs for one code point, so iconv never
  // stops for lack of room.
  std::string out(bytes.size() * 4, '\0');
  char *inp = in.data();
  char *outp = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  // On failure, an empty string is returned, which then differs from any non-empty conversion.
  if (done == static_cast<size_t>(-1))
    return {};
  out.resize(out.size() - outLeft);
  return out;
}

TEST(Cp1251, EveryByteAgreesWithTheCLibrary) {
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == 0x98)
      continue; // unassigned in the code page; checked below
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Cp1251ToUtf8(one), IconvToUtf8(one));
  }
}

TEST(Cp1251, EveryByteStringSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte)
    all += static_cast<char>(byte);
  // The string includes bytes 0 and 0x98, so every byte must map to a code point that maps back to
  // the same byte.
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
  EXPECT_EQ(Cp1251ToUnicode(0x98), U'\u0098');
}

TEST(Cp1251, CyrillicTextConvertsBothWays) {
  const std::string bytes = "\xD6\xC0\xC2 \xCE\xD0\xD6\xC8\xCC\xC5\xCB\xC0\xCD , 2026";
  const std::string utf8 = "ЦАВ ОРЦИМЕЛАН , 2026";
  EXPECT_EQ(Cp1251ToUtf8(bytes), utf8);
  EXPECT_EQ(Utf8ToCp1251(utf8), bytes);
  // These three bytes lie outside the 0xC0–0xFF run covered above.
  EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
}

// A valid code point that the page lacks gives one '?', while a malformed sequence gives one per
// byte: two for the overlong case, three for the surrogate.
TEST(Cp1251, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
  struct Case {
    const char *name;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {"code point outside the page",
       "a\xE2\x82\xBD"
       "b",
       "a?b"},                                                // U+20BD rouble sign
      {"code point beyond the BMP", "\xF0\x9F\x98\x80", "?"}, // U+1F600
      {"stray continuation byte",
       "\x80"
       "x",
       "?x"},
      {"truncated sequence", "x\xD0", "x?"},
      {"overlong encoding of '/'", "\xC0\xAF", "??"},
      {"encoded surrogate", "\xED\xA0\x80", "???"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.expected);
  }
  // -1 marks a code point with no byte in the page.
  EXPECT_EQ(UnicodeToCp1251(U'\u20BD'), -1);
  EXPECT_EQ(UnicodeToCp1251(U'\u2116'), 0xB9);
}

} // namespace

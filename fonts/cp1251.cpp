/*
 * Converts between Windows-1251 bytes and Unicode. Bytes below 0x80 map to themselves and the rest
 * go through a 128-entry table, while UTF-8 is built and parsed by hand. Cp1251ToUtf8 encodes each
 * byte's code point. Utf8ToCp1251 decodes one sequence at a time, looks each code point up in
 * reverse, and writes '?' for anything it cannot place.
 */
#include "fonts/cp1251.h"

#include <array>

namespace {

// Code points of bytes 0x80..0xFF; below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0: А..Я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0: а..я
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Encodes in one, two or three bytes by range; U+0410, for example, takes two: 0xC0 | 0x10 = 0xD0,
// then 0x80 | 0x10 = 0x90.
void AppendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The table holds nothing beyond the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[pos], advancing pos; returns -1 for a malformed one
// (pos then moves past its first byte only).
long DecodeUtf8(std::string_view text, size_t &pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80)
    return lead;
  int extra;
  char32_t c;
  char32_t minimum;
  // The lead byte's high bits give the count of continuation bytes, and minimum is the smallest
  // code point that length may carry, so overlong forms fail below.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return -1;
  }
  // Continuation bytes are read through p, so pos moves past them only once the whole sequence has
  // checked out.
  size_t p = pos;
  for (int i = 0; i < extra; ++i, ++p) {
    if (p >= text.size() || (static_cast<unsigned char>(text[p]) & 0xC0) != 0x80)
      return -1;
    c = (c << 6) | (static_cast<unsigned char>(text[p]) & 0x3F);
  }
  // Rejects overlong forms (C0 80 gives 0, below the minimum 0x80), surrogates, and anything past
  // U+10FFFF.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return -1;
  pos = p;
  return static_cast<long>(c);
}

} // namespace

char32_t Cp1251ToUnicode(unsigned char byte) { return byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80]}; }

int UnicodeToCp1251(char32_t codePoint) {
  if (codePoint < 0x80)
    return static_cast<int>(codePoint);
  // Code points 0x0410..0x044F map by offset to 0xC0..0xFF (U+0410 gives 0xC0, U+044F gives 0xFF),
  // so the search below covers only the table entries for bytes 0x80..0xBF.
  if (codePoint >= 0x0410 && codePoint <= 0x044F)
    return static_cast<int>(codePoint - 0x0410 + 0xC0);
  for (size_t i = 0; i < 0x40; ++i)
    if (kHighHalf[i] == codePoint)
      return static_cast<int>(0x80 + i);
  return -1;
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  // The reservation is only a first guess: code points of U+0800 and above take three UTF-8 bytes
  // each.
  out.reserve(text.size() * 2);
  for (char ch : text)
    AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // DecodeUtf8 advances pos, either by a whole sequence or by a failing lead byte alone. Each
  // failing lead byte therefore gives one '?', and decoding resumes at the next byte, so E0 41
  // becomes "?A".
  for (size_t pos = 0; pos < text.size();) {
    const long c = DecodeUtf8(text, pos);
    // Code points past U+FFFF, and those the code page lacks, both come back as -1 and become '?'.
    const int byte = c < 0 ? -1 : UnicodeToCp1251(static_cast<char32_t>(c));
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

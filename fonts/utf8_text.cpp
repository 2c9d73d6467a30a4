/*
 * Decodes one byte at a time: a byte below 0x80 passes straight through, and any other lead byte
 * sets the sequence length, its payload bits and the range its second byte may take. The
 * continuation bytes are then checked and folded in six bits at a time. When a lead or a
 * continuation byte fails, the bytes taken so far become one U+FFFD, the first such offset is
 * recorded, and decoding goes on at the failing byte.
 */
#include "fonts/utf8_text.h"

TUtf8Decoded DecodeUtf8(std::string_view text) {
  TUtf8Decoded result;
  result.Text.reserve(text.size());
  const std::size_t n = text.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      result.Text.push_back(lead);
      ++i;
      continue;
    }
    int length = 0;
    char32_t value = 0;
    // The range the second byte must lie in, which rules out overlong forms, surrogates and
    // values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // A lead of 0x80–0xC1 or 0xF5–0xFF matches no branch, so length stays 0 and the byte alone
    // becomes one U+FFFD.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
      if (lead == 0xE0)
        low = 0xA0;
      else if (lead == 0xED)
        high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
      if (lead == 0xF0)
        low = 0x90;
      else if (lead == 0xF4)
        high = 0x8F;
    }
    std::size_t next = i + 1;
    bool valid = length > 0;
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
      if (next >= n || byte(next) < lo || byte(next) > hi) {
        valid = false;
        break;
      }
      value = (value << 6) | (byte(next) & 0x3F);
      ++next;
    }
    if (!valid) {
      // The maximal ill-formed part: the lead and the continuation bytes accepted so far.
      if (result.FirstError == std::string_view::npos)
        result.FirstError = i;
      result.Text.push_back(U'\uFFFD');
      // next points at the byte that failed, so that byte is read again as a possible lead: E2 82
      // 41 gives U+FFFD, then 'A'.
      i = next;
      continue;
    }
    result.Text.push_back(value);
    i = next;
  }
  return result;
}

// Conversion between the program's single-byte texts (Windows-1251, the Cyrillic code page)
// and Unicode. Captions, messages and the texts of the description are kept as Windows-1251
// bytes; font look-up and the toolkit's labels need code points or UTF-8.
//
// Byte 0x98 has no character in Windows-1251; it maps to U+0098 as Windows itself does, so
// every byte string survives the round trip. A code point the code page lacks becomes '?',
// and so does every byte of malformed UTF-8.
#pragma once

#include <string>
#include <string_view>

char32_t Cp1251ToUnicode(unsigned char byte);
// The Windows-1251 byte for a code point, or -1 when the code page has none.
int UnicodeToCp1251(char32_t codePoint);

std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text);

// UTF-8 text decoded to Unicode code points, never failing: what is not well-formed UTF-8
// (a stray byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF) becomes
// U+FFFD, one for each maximal ill-formed part, as Unicode recommends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TUtf8Decoded {
  std::u32string Text;
  // Byte offset of the first ill-formed part; npos when the text was well-formed.
  std::size_t FirstError = std::string_view::npos;
};

TUtf8Decoded DecodeUtf8(std::string_view text);

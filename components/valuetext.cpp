/*
 * Implements the text forms declared in the header through two templates shared by float and
 * double: FormatFloat and ParseFloat. BitsOf picks the unsigned integer of the same size, so NaNs
 * can be told apart by bit pattern and any NaN pattern survives a round trip. Finite values go
 * through std::to_chars and std::from_chars. ParseHex serves both NaN patterns and "$" integers.
 * QuoteString builds the quoted form with "#" codes for unprintable bytes.
 */
#include "components/valuetext.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// A 4-byte type maps to uint32_t and anything else to uint64_t, which covers float and double.
template <class F> using BitsOf = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;

template <class F> std::string FormatFloat(F value) {
  using Bits = BitsOf<F>;
  const Bits bits = std::bit_cast<Bits>(value);
  // The top bit of the pattern; for a float this is 1 << 31.
  const Bits sign = Bits(1) << (sizeof(F) * 8 - 1);
  if (std::isnan(value)) {
    const Bits quiet = std::bit_cast<Bits>(std::numeric_limits<F>::quiet_NaN());
    // Only the library's quiet NaN and its sign-flipped twin get the short names; every other NaN
    // falls through to the hexadecimal form.
    if (bits == quiet)
      return "NaN";
    if (bits == (quiet | sign))
      return "-NaN";
    // Sixteen hex digits hold 64 bits, plus one spare; to_chars writes no leading zeros and
    // lowercase letters, which the loop below uppercases.
    char hex[17];
    auto [end, ec] = std::to_chars(hex, hex + sizeof hex, bits, 16);
    (void)ec;
    std::string digits(hex, end);
    for (char &c : digits)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "NaN($" + digits + ")";
  }
  if (std::isinf(value))
    return value > 0 ? "Inf" : "-Inf";
  char text[64];
  // Without a format argument to_chars writes the shortest text that reads back to the same value.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;
  return std::string(text, end);
}

bool ParseHex(std::string_view digits, uint64_t &value) {
  // More than 16 digits cannot fit in 64 bits, and an empty run is refused.
  if (digits.empty() || digits.size() > 16)
    return false;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // The whole run must be consumed, so "1G" fails.
  return ec == std::errc() && end == digits.data() + digits.size();
}

template <class F> bool ParseFloat(std::string_view text, F &value) {
  using Bits = BitsOf<F>;
  if (text == "Inf" || text == "-Inf") {
    value = text[0] == '-' ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    return true;
  }
  if (text == "NaN" || text == "-NaN") {
    value = std::numeric_limits<F>::quiet_NaN();
    if (text[0] == '-')
      value = std::bit_cast<F>(Bits(std::bit_cast<Bits>(value) | (Bits(1) << (sizeof(F) * 8 - 1))));
    return true;
  }
  if (text.starts_with("NaN($") && text.ends_with(")")) {
    uint64_t bits = 0;
    // substr(5, size - 6) strips "NaN($" and ")"; a pattern wider than the target type, such as
    // nine digits for a single, is refused.
    if (!ParseHex(text.substr(5, text.size() - 6), bits) || bits > std::numeric_limits<Bits>::max())
      return false;
    value = std::bit_cast<F>(static_cast<Bits>(bits));
    // A pattern that parses but is not a NaN, such as NaN($0), is refused.
    return std::isnan(value);
  }
  // from_chars takes no leading '+', and neither does the writer; a leading '-' is fine.
  if (text.empty() || text[0] == '+')
    return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Trailing text is refused first, because from_chars also sets end when it reports out of range.
  if (end != text.data() + text.size())
    return false;
  if (ec == std::errc::result_out_of_range) {
    // Underflow: a value below the smallest denormal still means a (signed) zero; the
    // writer never produces one, but a hand-written "1e-99" is a fair request for zero.
    // Overflow is refused.
    double wide = 0;
    auto [wideEnd, wideEc] = std::from_chars(text.data(), text.data() + text.size(), wide);
    // The number is parsed again as a double, and a magnitude below 1 marks underflow: for a
    // single, "1e-60" is out of range as a float, reads as 1e-60 in a double, and casting that to
    // float gives zero.
    if (wideEc != std::errc() || wideEnd != end || std::fabs(wide) >= 1)
      return false;
    value = static_cast<F>(wide);
    return std::isfinite(value);
  }
  return ec == std::errc();
}

} // namespace

std::string FormatSingle(float value) { return FormatFloat(value); }
std::string FormatDouble(double value) { return FormatFloat(value); }
bool ParseSingle(std::string_view text, float &value) { return ParseFloat(text, value); }
bool ParseDouble(std::string_view text, double &value) { return ParseFloat(text, value); }

bool ParseInteger(std::string_view text, int64_t &value) {
  // The digits are taken as a 64-bit pattern, so "$FFFFFFFFFFFFFFFF" reads as -1.
  if (text.starts_with("$")) {
    uint64_t bits = 0;
    if (!ParseHex(text.substr(1), bits))
      return false;
    value = static_cast<int64_t>(bits);
    return true;
  }
  // from_chars refuses a leading '+', so it is dropped here; a lone "+" then becomes empty and
  // fails below.
  if (text.starts_with("+"))
    text.remove_prefix(1);
  if (text.empty())
    return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // A decimal beyond the int64_t range makes from_chars report out of range, and the text is
  // refused.
  return ec == std::errc() && end == text.data() + text.size();
}

std::string QuoteString(std::string_view bytes) {
  // Without this the loop would produce an empty string, which is not readable text.
  if (bytes.empty())
    return "''";
  std::string text;
  bool quoted = false;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // quoted tracks whether a quote is open: printable runs open one, and any other byte closes it
    // and adds "#" with its decimal code, so "a\nb" becomes 'a'#10'b'.
    if (byte >= 32 && byte < 127) {
      if (!quoted)
        text += '\'';
      quoted = true;
      text += c;
      // A quote inside the run is doubled, so it's becomes 'it''s'.
      if (c == '\'')
        text += '\'';
    } else {
      if (quoted)
        text += '\'';
      quoted = false;
      text += '#';
      text += std::to_string(byte);
    }
  }
  if (quoted)
    text += '\'';
  return text;
}

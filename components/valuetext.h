// The text forms of single values in a description: numbers that read back bit for bit and
// strings of arbitrary bytes.
//
//  - Singles and doubles: the shortest decimal that reads back to the same value ("0.2",
//    "-0", "1e-45"); "Inf", "-Inf"; "NaN" and "-NaN" for the usual quiet NaN of each sign;
//    any other NaN as "NaN($7FC00001)" with its whole bit pattern in hexadecimal.
//  - Integers: decimal; "$" followed by hexadecimal digits is read as well.
//  - Strings: printable ASCII between single quotes (a quote doubled), every other byte as
//    "#" and its decimal code, pieces joined without spaces: 'Fly '#200#192'!'.
// Pure functions; parse functions return false for text they do not accept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string FormatSingle(float value);
std::string FormatDouble(double value);
std::string QuoteString(std::string_view bytes);

// A decimal, "Inf", "-Inf", "NaN", "-NaN" or "NaN($bits)" (bits of the target type).
bool ParseSingle(std::string_view text, float &value);
bool ParseDouble(std::string_view text, double &value);
// Decimal with optional sign, or "$" hexadecimal (the bits of a 64-bit value).
bool ParseInteger(std::string_view text, int64_t &value);

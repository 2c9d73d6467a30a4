// Names that stand for integer values in descriptions, such as the colour "clWindowText" or the
// character set "RUSSIAN_CHARSET". An integer property that carries such a table is written by
// name when its value has one and read from either the name or the number. Tables are plain
// constant arrays; nothing here owns state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct TIntegerName {
  std::string_view Name;
  int64_t Value;
};

// The first name of value, if the table has one.
constexpr std::optional<std::string_view> IntegerToName(std::span<const TIntegerName> names, int64_t value) {
  for (const TIntegerName &entry : names)
    if (entry.Value == value)
      return entry.Name;
  return std::nullopt;
}

// Exact, case-sensitive look-up of a name.
constexpr std::optional<int64_t> NameToInteger(std::span<const TIntegerName> names, std::string_view name) {
  for (const TIntegerName &entry : names)
    if (entry.Name == name)
      return entry.Value;
  return std::nullopt;
}

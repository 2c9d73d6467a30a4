// Names of enumeration values, one table per enumeration.
//
// An enumeration that is published, written to descriptions or shown in messages declares its
// names once, right after itself, with a function found by argument-dependent lookup:
//
//   enum class TCoordinatesKind : uint8_t { ckPoint, ckVector, ckFree };
//   constexpr auto EnumNames(TCoordinatesKind) { return MakeEnumNames("ckPoint", "ckVector", "ckFree"); }
//
// The values must run from 0 without gaps, so that the ordinal is the index into the table.
// The description format, sets and test messages all read this one table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

template <class... Names> constexpr auto MakeEnumNames(Names... names) {
  return std::array<std::string_view, sizeof...(Names)>{std::string_view(names)...};
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  {EnumNames(e)};
};

template <NamedEnum E> inline constexpr auto EnumNameTable = EnumNames(E{});

template <NamedEnum E> constexpr std::size_t EnumCount() { return EnumNameTable<E>.size(); }

template <NamedEnum E> constexpr std::span<const std::string_view> EnumNameSpan() {
  return {EnumNameTable<E>.data(), EnumNameTable<E>.size()};
}

// The name of a value; an ordinal outside the table (a corrupted value) reads as its number.
template <NamedEnum E> std::string EnumName(E value) {
  const auto ordinal = static_cast<std::size_t>(value);
  if (ordinal < EnumCount<E>())
    return std::string(EnumNameTable<E>[ordinal]);
  return std::to_string(ordinal);
}

// Exact, case-sensitive look-up of a name.
template <NamedEnum E> std::optional<E> EnumValue(std::string_view name) {
  for (std::size_t i = 0; i < EnumCount<E>(); ++i)
    if (EnumNameTable<E>[i] == name)
      return static_cast<E>(i);
  return std::nullopt;
}

// Lets streams and test messages print a value by name.
template <NamedEnum E> std::ostream &operator<<(std::ostream &out, E value) { return out << EnumName(value); }

// A set of enumeration values, laid out as a 32-bit bit set: bit n stands for ordinal n.
//
// TSet is a plain value: it owns nothing and reports to no one. The layout is the one stored
// sets and OpenGL state caches expect, so Bits() and FromBits() convert without reordering.
// Written and printed as "[a, b]" with the names of the enumeration's table.
#pragma once

#include "components/enumeration.h"

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

template <NamedEnum E> class TSet {
  static_assert(EnumCount<E>() <= 32, "a set holds at most 32 members");

public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E member : members)
      m_Bits |= Bit(member);
  }
  static constexpr TSet FromBits(uint32_t bits) {
    TSet set;
    set.m_Bits = bits & AllBits();
    return set;
  }
  // Every member of the enumeration.
  static constexpr TSet All() { return FromBits(AllBits()); }

  constexpr uint32_t Bits() const { return m_Bits; }
  constexpr bool Contains(E member) const { return (m_Bits & Bit(member)) != 0; }
  constexpr bool Empty() const { return m_Bits == 0; }
  constexpr void Include(E member) { m_Bits |= Bit(member); }
  constexpr void Exclude(E member) { m_Bits &= ~Bit(member); }

  constexpr TSet operator+(TSet other) const { return FromBits(m_Bits | other.m_Bits); }
  constexpr TSet operator-(TSet other) const { return FromBits(m_Bits & ~other.m_Bits); }
  constexpr TSet operator*(TSet other) const { return FromBits(m_Bits & other.m_Bits); }
  constexpr bool operator==(const TSet &) const = default;

  // "[a, b]" in ordinal order.
  std::string ToString() const {
    std::string text = "[";
    for (std::size_t i = 0; i < EnumCount<E>(); ++i) {
      if (!(m_Bits & (1u << i)))
        continue;
      if (text.size() > 1)
        text += ", ";
      text += EnumNameTable<E>[i];
    }
    return text + "]";
  }

private:
  static constexpr uint32_t Bit(E member) { return 1u << static_cast<uint32_t>(member); }
  static constexpr uint32_t AllBits() { return EnumCount<E>() == 32 ? 0xFFFFFFFFu : (1u << EnumCount<E>()) - 1u; }

  uint32_t m_Bits = 0;
};

template <NamedEnum E> std::ostream &operator<<(std::ostream &out, const TSet<E> &set) { return out << set.ToString(); }

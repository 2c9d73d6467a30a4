// Singles inside binary property values ("Coordinates", "Color", "CubeSize", ...): IEEE-754,
// little-endian, whatever the machine's own order.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

inline void AppendSingle(std::vector<std::uint8_t> &data, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    data.push_back(static_cast<std::uint8_t>(bits >> shift));
}

inline float ReadSingle(const std::uint8_t *bytes) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i)
    bits = (bits << 8) | bytes[i];
  return std::bit_cast<float>(bits);
}

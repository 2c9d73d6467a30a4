// Which way the normals that a solid generates point: away from its inside (ndOutside, the
// usual case) or towards it (ndInside, for a solid seen from within, such as a room or a sky).
#pragma once

#include "components/enumeration.h"

#include <cstdint>

enum class TNormalDirection : std::uint8_t { ndInside, ndOutside };
constexpr auto EnumNames(TNormalDirection) { return MakeEnumNames("ndInside", "ndOutside"); }

// Which way the normals an object generates point: out of the solid or into it.
#pragma once

#include "platform/enumeration.h"

#include <cstdint>

enum class TNormalDirection : std::uint8_t { ndInside, ndOutside };
constexpr auto EnumNames(TNormalDirection) { return MakeEnumNames("ndInside", "ndOutside"); }

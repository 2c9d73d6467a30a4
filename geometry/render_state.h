// The OpenGL capabilities the state cache knows, and the set of them known to be enabled.
//
// A TRenderStates value is kept by whoever draws (the per-pass record carries it through a
// pass, the viewer between passes) and handed to EnableStateCached / DisableStateCached.
// The set is laid out as 32 bits, bit n standing for ordinal n.
#pragma once

#include "components/enumeration.h"
#include "components/set.h"

#include <cstdint>

enum class TRenderState : std::uint8_t {
  rsAlphaTest,
  rsAutoNormal,
  rsBlend,
  rsColorMaterial,
  rsCullFace,
  rsDepthTest,
  rsDither,
  rsFog,
  rsLighting,
  rsLineSmooth,
  rsLineStipple,
  rsLogicOp,
  rsNormalize,
  rsPointSmooth,
  rsPolygonSmooth,
  rsPolygonStipple,
  rsScissorTest,
  rsStencilTest,
  rsTexture1D,
  rsTexture2D
};
constexpr auto EnumNames(TRenderState) {
  return MakeEnumNames("rsAlphaTest", "rsAutoNormal", "rsBlend", "rsColorMaterial", "rsCullFace", "rsDepthTest",
                       "rsDither", "rsFog", "rsLighting", "rsLineSmooth", "rsLineStipple", "rsLogicOp", "rsNormalize",
                       "rsPointSmooth", "rsPolygonSmooth", "rsPolygonStipple", "rsScissorTest", "rsStencilTest",
                       "rsTexture1D", "rsTexture2D");
}

using TRenderStates = TSet<TRenderState>;
static_assert(sizeof(TRenderStates) == 4, "a set of render states is 32 bits");

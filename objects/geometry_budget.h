// What one object's geometry may cost, whatever its properties ask for.
//
// A count property (slices, stacks, loops, rings, sides, divisions, text length, mesh
// vertices) keeps the value it was given, so that a description reads back as it was written;
// the geometry is built from the count fitted to MaxObjectVertices, and the object reports the
// first time it is cut through the engine's warnings (geometry/engine_warnings.h). Counts that
// multiply are fitted as a product. A real scene is far below the budget: the finest sphere of
// the gallery has 32 x 24 cells.
#pragma once

#include <cstdint>
#include <string>

// Points of one surface's grid (slices x stacks, rings x sides) or of one strip or vertex
// list: half a million, about a million vertices as the strips send each point twice. One such
// object builds in well under a second on a software renderer and keeps the process within a
// couple of hundred megabytes, display list included.
inline constexpr std::int64_t MaxObjectVertices = std::int64_t(1) << 19;
// Characters of one extruded text that are drawn.
inline constexpr std::int64_t MaxTextLength = std::int64_t(1) << 16;

// Two counts whose product is the size of a grid (slices x stacks, rings x sides).
struct TFittedGrid {
  std::int64_t A;
  std::int64_t B;
  bool Cut;
};

// a and b unchanged when both are above 0 and their product is within budget (or either is not
// above 0: such counts draw nothing). Otherwise the smaller stays when the larger can make up
// the budget with it, and both become the budget's square root when neither can.
TFittedGrid FitGrid(std::int64_t a, std::int64_t b, std::int64_t budget = MaxObjectVertices);

// "Sphere1: Slices x Stacks 1000000000 x 16 is past the geometry budget of 1048576 vertices;
// drawn with 65536 x 16".
std::string GridCutMessage(const std::string &object, const char *what, std::int64_t a, std::int64_t b,
                           const TFittedGrid &fitted);

// How often a closed outline crosses itself: what makes the GLU tessellator slow, as each
// crossing becomes a new vertex that its sweep must place among the others.
#pragma once

#include "geometry/vector_types.h"

#include <cstdint>
#include <span>

// Proper crossings between edges of the closed outline (last point back to the first) that do
// not share a point, seen in the coordinate plane the outline faces most, with the points
// snapped to a grid of 2^30 steps across the outline. Counting stops at limit + 1; the work
// grows with (points + crossings counted) log points.
std::int64_t CountOutlineCrossings(std::span<const TVector3> outline, std::int64_t limit);

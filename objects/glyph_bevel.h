// Bevelled glyphs: a chamfered or rounded edge between the faces and the side walls, front and
// back, built from inset copies of the outline that Clipper offsets.
//
// Ring 0 is the outline as Clipper cleans it (overlaps merged by the outline's fill rule);
// ring k of n is that outline inset by depth (1 - cos(k / n * 90°)) at z = -depth + depth
// sin(k / n * 90°), so one segment is a 45° chamfer and more make a quarter round. Each band
// between two rings is filled by the GLU tessellator with the vertices of both rings only, so
// every ring edge is shared by the two bands beside it and the mesh is closed. Where a stroke
// is thinner than an inset, Clipper's inset has no part there: the band is filled flat at the
// outer ring's depth, so the bevel stops short instead of overlapping. The back is the mirror
// image at z = -extrusion.
#pragma once

#include "fonts/glyph_outline.h"
#include "objects/glyph_geometry.h"
#include "objects/glyph_tessellator.h"

#include <optional>

// depth is limited to half the extrusion; segments to 1 .. MaxBevelSegments. All lengths in
// the outline's units. Nothing when the tessellator reports an error.
inline constexpr int MaxBevelSegments = 16;
std::optional<TGlyphSolid> BuildBevelledGlyphSolid(const TGlyphOutline &outline, TGlyphTessellator &tessellator,
                                                   float extrusion, float depth, int segments);

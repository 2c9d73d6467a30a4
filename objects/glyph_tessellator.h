// TGlyphTessellator: fills glyph outlines with triangles through the GLU tessellator.
//
// Owns one GLU tessellator object, reused for every outline it is given. GLU works on the CPU
// and needs the GLU library loaded (opengl/binding.h), not a current rendering context.
#pragma once

#include "fonts/glyph_outline.h"
#include "geometry/nodes.h"
#include "geometry/vector_types.h"
#include "opengl/entry_points.h"

#include <cstdint>
#include <optional>
#include <vector>

// The points of all contours of one glyph that GLU is given. Glyph contours are not counted
// for crossings as a polygon's outline is, so they keep a limit at which any outline, however
// it crosses itself, fills in a fraction of a second; a real glyph has a few hundred points.
inline constexpr std::int64_t MaxGlyphOutlinePoints = 1 << 11;

class TGlyphTessellator {
public:
  // Raises EOpenGLError when GLU cannot make a tessellator.
  TGlyphTessellator();
  ~TGlyphTessellator();
  TGlyphTessellator(const TGlyphTessellator &) = delete;
  TGlyphTessellator &operator=(const TGlyphTessellator &) = delete;

  // Triangles, three vertices each and counter-clockwise seen from +z, that cover what the
  // outline's own fill rule fills. Nothing when GLU reports an error or the outline has more
  // points than MaxGlyphOutlinePoints; an allocation failure
  // inside GLU's callbacks is raised once GLU has returned.
  std::optional<std::vector<TVector2>> Triangulate(const TGlyphOutline &outline);

private:
  GLUtesselator *m_Tess;
};

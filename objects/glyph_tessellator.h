// TGlyphTessellator: fills glyph outlines with triangles through the GLU tessellator.
//
// Owns one GLU tessellator object, reused for every outline it is given. GLU works on the CPU
// and needs the GLU library loaded (opengl/opengl12.h), not a current rendering context.
#pragma once

#include "fonts/glyph_outline.h"
#include "geometry/vector_types.h"
#include "opengl/entry_points.h"

#include <optional>
#include <vector>

class TGlyphTessellator {
public:
  // Raises EOpenGLError when GLU cannot make a tessellator.
  TGlyphTessellator();
  ~TGlyphTessellator();
  TGlyphTessellator(const TGlyphTessellator &) = delete;
  TGlyphTessellator &operator=(const TGlyphTessellator &) = delete;

  // Triangles, three vertices each and counter-clockwise seen from +z, that cover what the
  // outline's own fill rule fills. Nothing when GLU reports an error; an allocation failure
  // inside GLU's callbacks is raised once GLU has returned.
  std::optional<std::vector<TVector2>> Triangulate(const TGlyphOutline &outline);

private:
  GLUtesselator *m_Tess;
};

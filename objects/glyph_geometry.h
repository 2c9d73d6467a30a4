// The geometry of one extruded glyph as plain data: the triangles of its face and the quads
// of its side walls, computed without OpenGL so that they can be checked and counted apart
// from the display lists that draw them.
//
// Coordinates are em units with the glyph origin (left end of the baseline) at (0, 0, 0). The
// front face lies in z = 0 facing +z, the back face in z = -Extrusion facing -z. A solid owns
// its vertices and refers to nothing.
#pragma once

#include "fonts/glyph_outline.h"
#include "geometry/vector_types.h"

#include <vector>

struct TGlyphWallVertex {
  TVector3 Position;
  TVector3 Normal;
};

// A vertex of a bevel or of a face drawn at its own depth.
struct TGlyphBevelVertex {
  TVector3 Position;
  TVector3 Normal;
};

struct TGlyphSolid {
  // Triangles of the front face, three vertices each, counter-clockwise seen from +z. The
  // back face is the same triangles at z = -Extrusion, turned to face -z.
  std::vector<TVector2> Face;
  // Quads of the side walls, four vertices each, counter-clockwise seen from outside.
  std::vector<TGlyphWallVertex> Walls;
  // Triangles with their own depths and normals, three vertices each, counter-clockwise seen
  // from outside: a bevelled glyph's faces and bevels (its Face is then empty).
  std::vector<TGlyphBevelVertex> Bevel;
  // 0 for a flat glyph: the front face alone, no back face and no walls.
  float Extrusion = 0;
  float Advance = 0;

  // Triangles drawn: front and back faces, bevel triangles, two per wall quad.
  int TriangleCount() const;
};

// One quad per contour edge, reaching from z = 0 to z = -extrusion (none when extrusion is 0).
// Each wall faces away from the filled side of its edge. At a smooth point of the outline the
// two walls that meet there share one normal, the mean of theirs, so curves shade round; at a
// corner each wall keeps its own normal, so the edge stays sharp.
std::vector<TGlyphWallVertex> BuildGlyphWalls(const TGlyphOutline &outline, float extrusion);

// Two small shapes that more than one scene object draws: the wire cube (a dummy cube's
// outline, a line node's marker) and the dodecahedron (the dodecahedron object, a line node's
// marker). Their geometry is computed by the plain functions below and emitted by the Draw
// functions, which leave the matrix and attribute stacks balanced and may be compiled into a
// display list.
#pragma once

#include "geometry/vector_types.h"

#include <array>
#include <vector>

// The twelve edges of a cube of side size centred on the origin: one line strip through
// ten corners, then three separate edges (pairs of points).
struct TWireCubeEdges {
  std::array<TVector3, 10> Strip;
  std::array<TVector3, 6> Lines;
};
TWireCubeEdges WireCubeEdges(float size);

// The twenty corners (circumradius √3) and the twelve faces of a regular dodecahedron. Every
// face lists its five corners counter-clockwise seen from outside.
const std::array<TVector3, 20> &DodecahedronVertices();
const std::array<std::array<int, 5>, 12> &DodecahedronFaces();
// The outward unit normal of a face.
TVector3 DodecahedronFaceNormal(int face);

// The cube's edges in colour (r, g, b), unlit, smoothed, 1 pixel wide; stippled with 0xCCCC
// and blended when asked.
void DrawWireCube(bool stippled, float r, float g, float b, float size);
// The dodecahedron scaled by 0.3 (circumradius about 0.52), one triangle fan per face.
void DrawDodecahedron();

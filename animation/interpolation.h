// The ways a track blends two key values: straight lines, turns over the unit sphere for
// directions, and a centripetal Catmull-Rom curve through four neighbouring keys for paths.
// Pure functions on values.
#pragma once

#include "geometry/vector_types.h"

// a + (b − a)·p over all four components.
TVector4 LerpValues(const TVector4 &a, const TVector4 &b, float p);

// The direction p of the way along the shorter great circle from a to b (x, y, z; unit
// length expected, w of the result 0). Opposite directions have no shorter way: the turn
// then goes through the direction perpendicular to a that lies nearest the world axis a
// leans on least, so it never passes through zero length and never flips at once. p outside
// 0..1 continues along the same circle (for easings that overshoot).
TVector4 TurnDirection(const TVector4 &a, const TVector4 &b, float p);

// The point p of the way from p1 to p2 on the centripetal Catmull-Rom curve through p0, p1,
// p2, p3 (all four components). Centripetal spacing keeps the curve from looping or cusping
// where keys bunch up; keys that coincide give a straight stop, never a division by zero.
TVector4 CatmullRom(const TVector4 &p0, const TVector4 &p1, const TVector4 &p2, const TVector4 &p3, float p);

// A unit vector along v, or fallback when v is too short to have a direction.
TVector4 NormalizedOr(const TVector4 &v, const TVector4 &fallback);

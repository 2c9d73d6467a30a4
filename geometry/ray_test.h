// The one ray test of the engine: a ray against a triangle.
#pragma once

#include "geometry/vector_types.h"

// Casts the ray start + t·direction (t of either sign) against the plane of P0, P1, P2 and
// reports a hit when the plane point Q, taken relative to P0, has u = E1·Q ≥ 0, w = E2·Q ≥ 0
// and u + w < 1 with E1 = P1 − P0, E2 = P2 − P0. That edge test is exact only when E1 and E2
// are perpendicular unit vectors, as for the triangle (Zero3, AxisX3, AxisZ3). On a hit,
// point receives Q and normal the unit normal E1 × E2; on a miss (including a ray parallel
// to the plane) neither is written.
bool RayTriangleHit(const TVector3 &start, const TVector3 &direction, const TVector3 &p0, const TVector3 &p1,
                    const TVector3 &p2, TVector3 *point = nullptr, TVector3 *normal = nullptr);

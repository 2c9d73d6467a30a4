/*
 * Intersects a ray with a triangle's plane, then accepts the plane point by its projections onto
 * the two edges from P0.
 */
#include "geometry/ray_test.h"

#include "geometry/vector_math.h"

#include <cmath>

bool RayTriangleHit(const TVector3 &start, const TVector3 &direction, const TVector3 &p0, const TVector3 &p1,
                    const TVector3 &p2, TVector3 *point, TVector3 *normal) {
  const TVector3 e1 = Sub3(p1, p0);
  const TVector3 e2 = Sub3(p2, p0);
  TVector3 n = Cross3(e1, e2);
  const float d = Dot3(direction, n);
  if (std::fabs(d) <= 1e-7f)
    return false; // parallel to the plane
  // t solves (start + t·direction − P0)·n = 0, so a negative t reaches the plane behind start.
  const float t = Dot3(Sub3(p0, start), n) / d;
  const TVector3 q = Sub3(Combine3(start, direction, 1, t), p0);
  const float u = Dot3(e1, q);
  const float w = Dot3(e2, q);
  if (!(u >= 0 && w >= 0 && u + w < 1))
    return false;
  if (point)
    *point = q;
  if (normal) {
    Normalize3(n);
    *normal = n;
  }
  return true;
}

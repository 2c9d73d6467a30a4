#include "animation/interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

float Dot3Of(const TVector4 &a, const TVector4 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Distance(const TVector4 &a, const TVector4 &b) {
  float sum = 0;
  for (int i = 0; i < 4; ++i)
    sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

// (t1 − t)/(t1 − t0)·a + (t − t0)/(t1 − t0)·b
TVector4 Blend(const TVector4 &a, const TVector4 &b, float t0, float t1, float t) {
  return LerpValues(a, b, (t - t0) / (t1 - t0));
}

TVector4 PerpendicularTo(const TVector4 &a) {
  int least = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(a[i]) < std::fabs(a[least]))
      least = i;
  TVector4 axis{0, 0, 0, 0};
  axis[least] = 1;
  const float along = Dot3Of(axis, a);
  return NormalizedOr({axis[0] - along * a[0], axis[1] - along * a[1], axis[2] - along * a[2], 0}, axis);
}

} // namespace

TVector4 LerpValues(const TVector4 &a, const TVector4 &b, float p) {
  TVector4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = a[i] + (b[i] - a[i]) * p;
  return r;
}

TVector4 NormalizedOr(const TVector4 &v, const TVector4 &fallback) {
  const float length = std::sqrt(Dot3Of(v, v));
  if (!(length > 1e-6f))
    return fallback;
  return {v[0] / length, v[1] / length, v[2] / length, 0};
}

TVector4 TurnDirection(const TVector4 &a, const TVector4 &b, float p) {
  const float cosine = std::clamp(Dot3Of(a, b), -1.0f, 1.0f);
  if (cosine > 0.9995f) // nearly the same: a straight blend is exact to single precision
    return NormalizedOr(LerpValues(a, b, p), b);
  TVector4 towards; // unit, perpendicular to a, in the plane of the turn
  float angle;
  if (cosine < -0.9995f) {
    towards = PerpendicularTo(a);
    angle = 3.14159265f;
  } else {
    towards = NormalizedOr({b[0] - cosine * a[0], b[1] - cosine * a[1], b[2] - cosine * a[2], 0}, PerpendicularTo(a));
    angle = std::acos(cosine);
  }
  const float c = std::cos(angle * p), s = std::sin(angle * p);
  return {a[0] * c + towards[0] * s, a[1] * c + towards[1] * s, a[2] * c + towards[2] * s, 0};
}

TVector4 CatmullRom(const TVector4 &p0, const TVector4 &p1, const TVector4 &p2, const TVector4 &p3, float p) {
  // Knot spacing is the square root of the distance (centripetal); a floor keeps coinciding
  // keys apart in parameter space.
  constexpr float minSpacing = 1e-4f;
  const float t0 = 0;
  const float t1 = t0 + std::max(std::sqrt(Distance(p0, p1)), minSpacing);
  const float t2 = t1 + std::max(std::sqrt(Distance(p1, p2)), minSpacing);
  const float t3 = t2 + std::max(std::sqrt(Distance(p2, p3)), minSpacing);
  const float t = t1 + (t2 - t1) * p;
  // The pyramid of blends (Barry and Goldman).
  const TVector4 a1 = Blend(p0, p1, t0, t1, t);
  const TVector4 a2 = Blend(p1, p2, t1, t2, t);
  const TVector4 a3 = Blend(p2, p3, t2, t3, t);
  const TVector4 b1 = Blend(a1, a2, t0, t2, t);
  const TVector4 b2 = Blend(a2, a3, t1, t3, t);
  return Blend(b1, b2, t1, t2, t);
}

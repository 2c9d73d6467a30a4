// Vector arithmetic on the engine's value types: small pure functions on values passed in, or
// in-place updates of a vector the caller owns. Nothing allocates and nothing reports errors:
// floating-point exceptions are masked for the whole process, so normalizing a zero vector
// yields not-a-number components instead of trapping.
#pragma once

#include "geometry/vector_types.h"

#include <cmath>
#include <cstring>

inline constexpr TVector3 AxisX3{1, 0, 0};
inline constexpr TVector3 AxisY3{0, 1, 0};
inline constexpr TVector3 AxisZ3{0, 0, 1};
inline constexpr TVector3 Zero3{0, 0, 0};
inline constexpr TVector4 AxisX4{1, 0, 0, 0};
inline constexpr TVector4 AxisY4{0, 1, 0, 0};
inline constexpr TVector4 AxisZ4{0, 0, 1, 0};
inline constexpr TVector4 Zero4{0, 0, 0, 0};
// The default scale of a scene object; w is 0 because a scale is not a point.
inline constexpr TVector4 UnitScale4{1, 1, 1, 0};
// The default position of a scene object.
inline constexpr TVector4 Origin4{0, 0, 0, 1};
inline constexpr TVector2 TexPointS{1, 0};
inline constexpr TVector2 TexPointT{0, 1};
inline constexpr TVector2 TexPointST{1, 1};
inline constexpr TVector2 TexPointZero{0, 0};

// Construction and conversion.

constexpr TVector3 MakeVector3(float x, float y, float z) { return {x, y, z}; }
constexpr TVector4 MakeVector4(float x, float y, float z, float w) { return {x, y, z, w}; }
constexpr TVector4 MakePoint4(float x, float y, float z) { return {x, y, z, 1}; }
constexpr TVector3d MakeVector3d(const TVector3 &v) { return {v[0], v[1], v[2]}; }

// Component-wise arithmetic. The four-wide loops are written so that the compiler turns
// each into one packed instruction per step on SSE2, which every x86-64 processor has.

inline TVector4 Add4(const TVector4 &a, const TVector4 &b) {
  TVector4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = a[i] + b[i];
  return r;
}

inline TVector3 Sub3(const TVector3 &a, const TVector3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

inline TVector4 Sub4(const TVector4 &a, const TVector4 &b) {
  TVector4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = a[i] - b[i];
  return r;
}

// f1·a + f2·b
inline TVector3 Combine3(const TVector3 &a, const TVector3 &b, float f1, float f2) {
  return {f1 * a[0] + f2 * b[0], f1 * a[1] + f2 * b[1], f1 * a[2] + f2 * b[2]};
}

inline TVector4 Combine4(const TVector4 &a, const TVector4 &b, float f1, float f2) {
  TVector4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = f1 * a[i] + f2 * b[i];
  return r;
}

// a + (b − a)·t
inline TVector4 Lerp4(const TVector4 &a, const TVector4 &b, float t) {
  TVector4 r;
  for (int i = 0; i < 4; ++i)
    r[i] = a[i] + (b[i] - a[i]) * t;
  return r;
}

inline float Dot3(const TVector3 &a, const TVector3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline float Dot4(const TVector4 &a, const TVector4 &b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// Returned by value, so `v = Cross3(v, w)` is safe.
inline TVector3 Cross3(const TVector3 &a, const TVector3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The cross product of the x, y, z parts; w of the result is 0.
inline TVector4 Cross4(const TVector4 &a, const TVector4 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0};
}

inline float Length2(float x, float y) { return std::sqrt(x * x + y * y); }
inline float Length3(const TVector3 &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline float Length4(const TVector4 &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]); }

// Multiplies by the reciprocal of the length without testing it: a zero vector becomes
// not-a-number. Callers keep their vectors non-zero.
inline void Normalize3(TVector3 &v) {
  const float inverse = 1.0f / Length3(v);
  v = {v[0] * inverse, v[1] * inverse, v[2] * inverse};
}

// w takes part, so this is meant for directions (w = 0).
inline void Normalize4(TVector4 &v) {
  const float inverse = 1.0f / Length4(v);
  v = {v[0] * inverse, v[1] * inverse, v[2] * inverse, v[3] * inverse};
}

inline void Negate3(TVector3 &v) { v = {-v[0], -v[1], -v[2]}; }

// Written out rather than looped: an in-place loop is left scalar by the compiler, while
// four independent products become one packed multiply.
inline void Scale4(TVector4 &v, float f) { v = {v[0] * f, v[1] * f, v[2] * f, v[3] * f}; }

inline TVector4 ScaledCopy4(const TVector4 &v, float f) {
  TVector4 r = v;
  Scale4(r, f);
  return r;
}

// v − (v·n)·n for a unit-length n: the part of v perpendicular to n.
inline TVector3 RemoveComponent3(const TVector3 &v, const TVector3 &n) {
  const float d = Dot3(v, n);
  return {v[0] - d * n[0], v[1] - d * n[1], v[2] - d * n[2]};
}

// Bit-for-bit comparison: +0 and −0 differ, and a not-a-number equals its own copy. Setters
// use it so that writing −0 over +0 counts as a change.
inline bool SameBits3(const TVector3 &a, const TVector3 &b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }
inline bool SameBits4(const TVector4 &a, const TVector4 &b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

// Numeric comparison: −0 counts as zero.
inline bool IsZero3(const TVector3 &v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

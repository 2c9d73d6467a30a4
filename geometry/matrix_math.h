// 4×4 matrix arithmetic. Vectors are rows multiplied on the left (v' = v · M), translation
// lives in row 3, and the product A · B applies A first, then B; the same sixteen values are
// what OpenGL expects for that transform, so matrices go to its stacks unchanged. Angles are
// in radians.
#pragma once

#include "geometry/vector_math.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

inline constexpr TMatrix4 Identity4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// InvertMatrix4 treats a matrix whose determinant is not above this in magnitude as singular.
inline constexpr float MatrixEpsilon = 0.0f;

// v · M over all four rows: a combination of the rows of M weighted by v's components, each
// output column summed in the order x, y, z, w. The packed form loads v once and broadcasts
// its components; the compiler's own vectorisation of the loop loads them one by one, which
// costs the hot path about a twentieth. Both forms give identical results.
inline TVector4 Transform4(const TVector4 &v, const TMatrix4 &m) {
  TVector4 r;
#if defined(__SSE2__)
  const __m128 x = _mm_loadu_ps(v.data());
  __m128 sum = _mm_mul_ps(_mm_shuffle_ps(x, x, 0x00), _mm_loadu_ps(m[0].data()));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(x, x, 0x55), _mm_loadu_ps(m[1].data())));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(x, x, 0xAA), _mm_loadu_ps(m[2].data())));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(x, x, 0xFF), _mm_loadu_ps(m[3].data())));
  _mm_storeu_ps(r.data(), sum);
#else
  for (int c = 0; c < 4; ++c)
    r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + v[3] * m[3][c];
#endif
  return r;
}

// v · (upper-left 3×3 of M): rotation and scale, no translation.
inline TVector3 Transform3(const TVector3 &v, const TMatrix4 &m) {
  TVector3 r;
  for (int c = 0; c < 3; ++c)
    r[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
  return r;
}

// a · b: row r of the product is row r of a transformed by b. Returned by value, so either
// input may also receive the result.
inline TMatrix4 MultiplyMatrices(const TMatrix4 &a, const TMatrix4 &b) {
  // Spelled out rather than looped: the four rows are independent and the compiler then
  // interleaves them.
  return {Transform4(a[0], b), Transform4(a[1], b), Transform4(a[2], b), Transform4(a[3], b)};
}

// Identity with the scale on the diagonal and the offset in row 3.
TMatrix4 MakeScaleOffsetMatrix(const TVector3 &s, const TVector3 &o);

// Turns by angle clockwise as seen from the tip of the axis looking toward the origin, the
// opposite of the right-hand rule: pass −φ for a right-hand turn by φ. The axis need not be
// of unit length.
TMatrix4 MakeRotationMatrix(const TVector3 &axis, float angle);

// v := v · MakeRotationMatrix(axis, angle)
void RotateAboutAxis4(TVector4 &v, const TVector3 &axis, float angle);

// The determinant of the rows (a1,a2,a3), (b1,b2,b3), (c1,c2,c3), expanded down the first
// column. Every minor of a 4×4 matrix uses its 2×2 sub-determinants in the same form, so the
// compiler shares them when it inlines several of these.
inline float Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3) {
  return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

// Cofactor expansion along row 0.
float Determinant4(const TMatrix4 &m);

// Replaces M by its transposed cofactor matrix.
void Adjugate4(TMatrix4 &m);

void ScaleMatrix4(TMatrix4 &m, float f);

// Replaces M by its inverse; a singular matrix (determinant zero or not a number) becomes the
// identity instead of being divided by zero.
void InvertMatrix4(TMatrix4 &m);

#include "geometry/matrix_math.h"

#include "geometry/angles.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

// The Det3x3 of the 3×3 minor left after deleting row Row and column Col.
template <int Row, int Col> float Minor(const TMatrix4 &m) {
  constexpr int r0 = Row == 0 ? 1 : 0, r1 = Row <= 1 ? 2 : 1, r2 = Row <= 2 ? 3 : 2;
  constexpr int c0 = Col == 0 ? 1 : 0, c1 = Col <= 1 ? 2 : 1, c2 = Col <= 2 ? 3 : 2;
  return Det3x3(m[r0][c0], m[r0][c1], m[r0][c2], m[r1][c0], m[r1][c1], m[r1][c2], m[r2][c0], m[r2][c1], m[r2][c2]);
}

} // namespace

TMatrix4 MakeScaleOffsetMatrix(const TVector3 &s, const TVector3 &o) {
  return {{{s[0], 0, 0, 0}, {0, s[1], 0, 0}, {0, 0, s[2], 0}, {o[0], o[1], o[2], 1}}};
}

TMatrix4 MakeRotationMatrix(const TVector3 &axis, float angle) {
  TVector3 unit = axis;
  Normalize3(unit);
  const float x = unit[0], y = unit[1], z = unit[2];
  float s, c;
  SineCosine(angle, s, c);
  const float t = 1 - c;
  return {{{t * x * x + c, t * x * y - z * s, t * z * x + y * s, 0},
           {t * x * y + z * s, t * y * y + c, t * y * z - x * s, 0},
           {t * z * x - y * s, t * y * z + x * s, t * z * z + c, 0},
           {0, 0, 0, 1}}};
}

void RotateAboutAxis4(TVector4 &v, const TVector3 &axis, float angle) {
  v = Transform4(v, MakeRotationMatrix(axis, angle));
}

float Determinant4(const TMatrix4 &m) {
  return m[0][0] * Minor<0, 0>(m) - m[0][1] * Minor<0, 1>(m) + m[0][2] * Minor<0, 2>(m) - m[0][3] * Minor<0, 3>(m);
}

void ScaleMatrix4(TMatrix4 &m, float f) {
  Scale4(m[0], f);
  Scale4(m[1], f);
  Scale4(m[2], f);
  Scale4(m[3], f);
}

// The adjugate's element (r, c) is (−1)^(r+c) times the minor of element (c, r), every minor
// read from the input. The inverse divides it by the determinant, whose expansion along row 0
// uses the same minors: column 0 of the adjugate holds them with their signs, and adding a
// negated product is the same operation as subtracting it, so Determinant4 comes out exactly.

#if defined(__SSE2__)

namespace {

// Lane k of the result is lane Lk of v.
template <int L0, int L1, int L2, int L3> __m128 Lanes(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L3, L2, L1, L0));
}

struct TPackedRows {
  __m128 row[4];
};

// Row R of the adjugate: lane c holds the signed minor with row c and column R deleted,
// computed with exactly the products and order of Det3x3, so the scalar form agrees bit for bit.
template <int R> __m128 AdjugateRow(const __m128 (&column)[4]) {
  const __m128 x = column[R == 0 ? 1 : 0], y = column[R <= 1 ? 2 : 1], z = column[R <= 2 ? 3 : 2];
  // Lane c leaves out row c, so its minor's rows, top to bottom, are rows A, B and C below.
  const __m128 a1 = Lanes<1, 0, 0, 0>(x), a2 = Lanes<1, 0, 0, 0>(y), a3 = Lanes<1, 0, 0, 0>(z);
  const __m128 b1 = Lanes<2, 2, 1, 1>(x), b2 = Lanes<2, 2, 1, 1>(y), b3 = Lanes<2, 2, 1, 1>(z);
  const __m128 c1 = Lanes<3, 3, 3, 2>(x), c2 = Lanes<3, 3, 3, 2>(y), c3 = Lanes<3, 3, 3, 2>(z);
  const __m128 t1 = _mm_mul_ps(a1, _mm_sub_ps(_mm_mul_ps(b2, c3), _mm_mul_ps(b3, c2)));
  const __m128 t2 = _mm_mul_ps(b1, _mm_sub_ps(_mm_mul_ps(a2, c3), _mm_mul_ps(a3, c2)));
  const __m128 t3 = _mm_mul_ps(c1, _mm_sub_ps(_mm_mul_ps(a2, b3), _mm_mul_ps(a3, b2)));
  const __m128 minors = _mm_add_ps(_mm_sub_ps(t1, t2), t3);
  const __m128 signs = R % 2 == 0 ? _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f) : _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);
  return _mm_xor_ps(minors, signs);
}

// Inlined into both callers so that the rows stay in registers.
[[gnu::always_inline]] inline TPackedRows PackedAdjugate(const TMatrix4 &m) {
  __m128 column[4] = {_mm_loadu_ps(m[0].data()), _mm_loadu_ps(m[1].data()), _mm_loadu_ps(m[2].data()),
                      _mm_loadu_ps(m[3].data())};
  _MM_TRANSPOSE4_PS(column[0], column[1], column[2], column[3]);
  return {{AdjugateRow<0>(column), AdjugateRow<1>(column), AdjugateRow<2>(column), AdjugateRow<3>(column)}};
}

void Store(const TPackedRows &rows, TMatrix4 &m) {
  for (int r = 0; r < 4; ++r)
    _mm_storeu_ps(m[r].data(), rows.row[r]);
}

} // namespace

void Adjugate4(TMatrix4 &m) { Store(PackedAdjugate(m), m); }

void InvertMatrix4(TMatrix4 &m) {
  TPackedRows adjugate = PackedAdjugate(m);
  const __m128 column0 = _mm_movelh_ps(_mm_unpacklo_ps(adjugate.row[0], adjugate.row[1]),
                                       _mm_unpacklo_ps(adjugate.row[2], adjugate.row[3]));
  const __m128 terms = _mm_mul_ps(_mm_loadu_ps(m[0].data()), column0);
  __m128 sum = _mm_add_ss(terms, Lanes<1, 1, 1, 1>(terms));
  sum = _mm_add_ss(sum, Lanes<2, 2, 2, 2>(terms));
  sum = _mm_add_ss(sum, Lanes<3, 3, 3, 3>(terms));
  const float d = _mm_cvtss_f32(sum);
  // Written so that a not-a-number determinant also takes the identity branch.
  if (!(std::fabs(d) > MatrixEpsilon)) {
    m = Identity4;
    return;
  }
  const __m128 inverse = _mm_set1_ps(1 / d);
  for (__m128 &row : adjugate.row)
    row = _mm_mul_ps(row, inverse);
  Store(adjugate, m);
}

#else

namespace {

TMatrix4 AdjugateOf(const TMatrix4 &m) {
  return {{{Minor<0, 0>(m), -Minor<1, 0>(m), Minor<2, 0>(m), -Minor<3, 0>(m)},
           {-Minor<0, 1>(m), Minor<1, 1>(m), -Minor<2, 1>(m), Minor<3, 1>(m)},
           {Minor<0, 2>(m), -Minor<1, 2>(m), Minor<2, 2>(m), -Minor<3, 2>(m)},
           {-Minor<0, 3>(m), Minor<1, 3>(m), -Minor<2, 3>(m), Minor<3, 3>(m)}}};
}

} // namespace

void Adjugate4(TMatrix4 &m) { m = AdjugateOf(m); }

void InvertMatrix4(TMatrix4 &m) {
  const TMatrix4 adjugate = AdjugateOf(m);
  const float d =
      m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0] + m[0][3] * adjugate[3][0];
  // Written so that a not-a-number determinant also takes the identity branch.
  if (!(std::fabs(d) > MatrixEpsilon)) {
    m = Identity4;
    return;
  }
  m = adjugate;
  ScaleMatrix4(m, 1 / d);
}

#endif

#include "geometry/matrix_math.h"

#include "geometry/angles.h"

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

// The Det3x3 of the 3×3 minor left after deleting row Row and column Col. The indices are
// compile-time constants so that all sixteen minors of a matrix unroll into straight-line code
// in which the shared 2×2 sub-determinants are computed once.
template <int Row, int Col> float Minor(const TMatrix4 &m) {
  constexpr int r0 = Row == 0 ? 1 : 0, r1 = Row <= 1 ? 2 : 1, r2 = Row <= 2 ? 3 : 2;
  constexpr int c0 = Col == 0 ? 1 : 0, c1 = Col <= 1 ? 2 : 1, c2 = Col <= 2 ? 3 : 2;
  return Det3x3(m[r0][c0], m[r0][c1], m[r0][c2], m[r1][c0], m[r1][c1], m[r1][c2], m[r2][c0], m[r2][c1],
                m[r2][c2]);
}

#if defined(__SSE2__)

// Lane k of the result is lane Lk of v.
template <int L0, int L1, int L2, int L3> __m128 Lanes(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L3, L2, L1, L0));
}

// Element (r, c) is (−1)^(r+c) times the minor of element (c, r). Row r of the result holds
// the minors of all four rows with column r deleted, one per lane, each computed by exactly
// the Det3x3 expansion (same products, same order), so it matches the scalar form bit for bit.
[[gnu::always_inline]] inline TMatrix4 AdjugateOf(const TMatrix4 &m) {
  __m128 column[4] = {_mm_loadu_ps(m[0].data()), _mm_loadu_ps(m[1].data()), _mm_loadu_ps(m[2].data()),
                      _mm_loadu_ps(m[3].data())};
  _MM_TRANSPOSE4_PS(column[0], column[1], column[2], column[3]);
  // Lane c leaves out row c: its minor's three rows are, top to bottom, A, B and C.
  auto a = [](__m128 v) { return Lanes<1, 0, 0, 0>(v); };
  auto b = [](__m128 v) { return Lanes<2, 2, 1, 1>(v); };
  auto c = [](__m128 v) { return Lanes<3, 3, 3, 2>(v); };
  const __m128 evenSigns = _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f); // lanes 1 and 3 negated
  const __m128 oddSigns = _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);

  TMatrix4 result;
  for (int r = 0; r < 4; ++r) {
    const __m128 x = column[r == 0 ? 1 : 0], y = column[r <= 1 ? 2 : 1], z = column[r <= 2 ? 3 : 2];
    const __m128 a1 = a(x), a2 = a(y), a3 = a(z);
    const __m128 b1 = b(x), b2 = b(y), b3 = b(z);
    const __m128 c1 = c(x), c2 = c(y), c3 = c(z);
    const __m128 t1 = _mm_mul_ps(a1, _mm_sub_ps(_mm_mul_ps(b2, c3), _mm_mul_ps(b3, c2)));
    const __m128 t2 = _mm_mul_ps(b1, _mm_sub_ps(_mm_mul_ps(a2, c3), _mm_mul_ps(a3, c2)));
    const __m128 t3 = _mm_mul_ps(c1, _mm_sub_ps(_mm_mul_ps(a2, b3), _mm_mul_ps(a3, b2)));
    const __m128 minors = _mm_add_ps(_mm_sub_ps(t1, t2), t3);
    _mm_storeu_ps(result[r].data(), _mm_xor_ps(minors, r % 2 == 0 ? evenSigns : oddSigns));
  }
  return result;
}

#else

// Element (r, c) is (−1)^(r+c) times the minor of element (c, r); all read from m.
TMatrix4 AdjugateOf(const TMatrix4 &m) {
  return {{{Minor<0, 0>(m), -Minor<1, 0>(m), Minor<2, 0>(m), -Minor<3, 0>(m)},
           {-Minor<0, 1>(m), Minor<1, 1>(m), -Minor<2, 1>(m), Minor<3, 1>(m)},
           {Minor<0, 2>(m), -Minor<1, 2>(m), Minor<2, 2>(m), -Minor<3, 2>(m)},
           {-Minor<0, 3>(m), Minor<1, 3>(m), -Minor<2, 3>(m), Minor<3, 3>(m)}}};
}

#endif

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
  return m[0][0] * Minor<0, 0>(m) - m[0][1] * Minor<0, 1>(m) + m[0][2] * Minor<0, 2>(m) -
         m[0][3] * Minor<0, 3>(m);
}

void Adjugate4(TMatrix4 &m) { m = AdjugateOf(m); }

void ScaleMatrix4(TMatrix4 &m, float f) {
  Scale4(m[0], f);
  Scale4(m[1], f);
  Scale4(m[2], f);
  Scale4(m[3], f);
}

void InvertMatrix4(TMatrix4 &m) {
  const TMatrix4 adjugate = AdjugateOf(m);
  // Column 0 of the adjugate holds the signed minors of row 0, so this is Determinant4(m)
  // term by term (adding a negated product is the same operation as subtracting it).
  const float d = m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0] +
                  m[0][3] * adjugate[3][0];
  // Written so that a not-a-number determinant also takes the identity branch.
  if (std::fabs(d) > MatrixEpsilon) {
    const float inverse = 1 / d;
    for (int r = 0; r < 4; ++r)
      m[r] = ScaledCopy4(adjugate[r], inverse);
  } else {
    m = Identity4;
  }
}

#include "geometry/matrix_math.h"

#include "geometry/angles.h"

#include <cmath>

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

// Element (r, c) is (−1)^(r+c) times the minor of element (c, r); all read from m.
TMatrix4 AdjugateOf(const TMatrix4 &m) {
  return {{{Minor<0, 0>(m), -Minor<1, 0>(m), Minor<2, 0>(m), -Minor<3, 0>(m)},
           {-Minor<0, 1>(m), Minor<1, 1>(m), -Minor<2, 1>(m), Minor<3, 1>(m)},
           {Minor<0, 2>(m), -Minor<1, 2>(m), Minor<2, 2>(m), -Minor<3, 2>(m)},
           {-Minor<0, 3>(m), Minor<1, 3>(m), -Minor<2, 3>(m), Minor<3, 3>(m)}}};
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
  return m[0][0] * Minor<0, 0>(m) - m[0][1] * Minor<0, 1>(m) + m[0][2] * Minor<0, 2>(m) -
         m[0][3] * Minor<0, 3>(m);
}

void Adjugate4(TMatrix4 &m) { m = AdjugateOf(m); }

void ScaleMatrix4(TMatrix4 &m, float f) {
  for (TVector4 &row : m)
    Scale4(row, f);
}

void InvertMatrix4(TMatrix4 &m) {
  const TMatrix4 adjugate = AdjugateOf(m);
  // Column 0 of the adjugate holds the signed minors of row 0, so this is Determinant4(m)
  // term by term (adding a negated product is the same operation as subtracting it).
  const float d = m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0] +
                  m[0][3] * adjugate[3][0];
  // Written so that a not-a-number determinant also takes the identity branch.
  if (std::fabs(d) > MatrixEpsilon) {
    m = adjugate;
    ScaleMatrix4(m, 1 / d);
  } else {
    m = Identity4;
  }
}

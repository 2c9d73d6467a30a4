#include "geometry/spline.h"

#include "geometry/angles.h"

#include <cmath>

TCubicSpline::TCubicSpline(const float *x, const float *y, const float *z, const float *w, int32_t pointCount)
    : m_Coefficients{MakeCoefficients(x, pointCount), MakeCoefficients(y, pointCount), MakeCoefficients(z, pointCount),
                     MakeCoefficients(w, pointCount)},
      m_PointCount(pointCount) {}

TCubicSpline::TCoefficients TCubicSpline::MakeCoefficients(const float *v, int32_t n) {
  if (!v || n < 1)
    return {};
  if (n == 1)
    return {TSegment{0, 0, 0, v[0]}};

  // The slopes D at the points solve the tridiagonal system with natural end conditions:
  //   2·D[0] + D[1] = r[0],  D[i−1] + 4·D[i] + D[i+1] = r[i],  D[n−2] + 2·D[n−1] = r[n−1],
  // through its Cholesky factor with diagonal p and subdiagonal q.
  std::vector<float> r(n), p(n), q(n), work(n), d(n);
  r[0] = 3 * (v[1] - v[0]);
  r[n - 1] = 3 * (v[n - 1] - v[n - 2]);
  for (int32_t i = 1; i < n - 1; ++i)
    r[i] = 3 * (v[i + 1] - v[i - 1]);

  p[0] = 1.4142135f;
  q[0] = 0.7071068f;
  for (int32_t i = 1; i < n - 1; ++i) {
    p[i] = std::sqrt(4 - q[i - 1] * q[i - 1]);
    q[i] = 1 / p[i];
  }
  p[n - 1] = std::sqrt(2 - q[n - 2] * q[n - 2]);

  work[0] = r[0] / p[0];
  for (int32_t i = 1; i < n; ++i)
    work[i] = (r[i] - q[i - 1] * work[i - 1]) / p[i];
  d[n - 1] = work[n - 1] / p[n - 1];
  for (int32_t i = n - 2; i >= 0; --i)
    d[i] = (work[i] - q[i] * d[i + 1]) / p[i];

  // Segment j is v[j] + D[j]·u + c2·u² + c3·u³ with u = t − j. The cubic is kept in u:
  // expanded in t, its single-precision coefficients grow like j³ and cancel, and a spline of
  // a dozen points would already miss its own points by several thousandths.
  TCoefficients segments(n - 1);
  for (int32_t j = 0; j < n - 1; ++j) {
    const float delta = v[j + 1] - v[j];
    const float c2 = 3 * delta - 2 * d[j] - d[j + 1];
    const float c3 = d[j + 1] + d[j] - 2 * delta;
    segments[j] = {c3, c2, d[j], v[j]};
  }
  return segments;
}

float TCubicSpline::Evaluate(const TCoefficients &segments, float t) {
  if (segments.empty())
    return 0;
  const int32_t last = static_cast<int32_t>(segments.size()) - 1;
  // The point count − 1 falls to the last segment, and so does anything beyond it.
  int32_t s = 0;
  if (t > 0)
    s = t <= last + 1 ? TruncToInt32(t) : last;
  if (s > last)
    s = last;
  const TSegment &k = segments[s];
  const double u = static_cast<double>(t) - s;
  return static_cast<float>(((k.k3 * u + k.k2) * u + k.k1) * u + k.k0);
}

void TCubicSpline::EvaluateXYZ(float t, float &x, float &y, float &z) const {
  x = Evaluate(m_Coefficients[0], t);
  y = Evaluate(m_Coefficients[1], t);
  z = Evaluate(m_Coefficients[2], t);
}

TVector3 TCubicSpline::EvaluateVector3(float t) const {
  TVector3 v;
  EvaluateXYZ(t, v[0], v[1], v[2]);
  return v;
}

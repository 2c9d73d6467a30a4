// A natural cubic spline through up to four coordinate arrays over a uniform parameter: t runs
// from 0 at the first point to PointCount − 1 at the last, and integer t hits the points.
// Polygons and lines make one to smooth their outlines; whoever makes it owns it.
#pragma once

#include "geometry/vector_types.h"

#include <array>
#include <cstdint>
#include <vector>

class TCubicSpline {
public:
  // Each of x, y, z, w is an array of pointCount values or nullptr. A spline needs two points
  // to have a segment; a one-point spline is the constant through that point.
  TCubicSpline(const float *x, const float *y, const float *z, const float *w, int32_t pointCount);

  // The X, Y and Z splines at t; a coordinate without an array reads 0. Beyond the ends the
  // end segments' cubics are extended.
  void EvaluateXYZ(float t, float &x, float &y, float &z) const;
  TVector3 EvaluateVector3(float t) const;

  int32_t PointCount() const { return m_PointCount; }

private:
  // Segment j's cubic in u = t − j: ((k3·u + k2)·u + k1)·u + k0, so k0 is point j itself.
  struct TSegment {
    float k3, k2, k1, k0;
  };
  using TCoefficients = std::vector<TSegment>; // empty: no array was given

  static TCoefficients MakeCoefficients(const float *values, int32_t n);
  static float Evaluate(const TCoefficients &segments, float t);

  std::array<TCoefficients, 4> m_Coefficients;
  int32_t m_PointCount;
};

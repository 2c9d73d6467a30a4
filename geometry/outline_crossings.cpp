#include "geometry/outline_crossings.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

struct TPoint2 {
  double X;
  double Y;
};

// Twice the signed area of a, b, c: its sign says on which side of ab the point c lies.
double Orientation(const TPoint2 &a, const TPoint2 &b, const TPoint2 &c) {
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

bool Cross(const TPoint2 &a, const TPoint2 &b, const TPoint2 &c, const TPoint2 &d) {
  const double abc = Orientation(a, b, c), abd = Orientation(a, b, d);
  const double cda = Orientation(c, d, a), cdb = Orientation(c, d, b);
  return ((abc > 0 && abd < 0) || (abc < 0 && abd > 0)) && ((cda > 0 && cdb < 0) || (cda < 0 && cdb > 0));
}

} // namespace

std::int64_t CountOutlineCrossings(std::span<const TVector3> outline, std::int64_t limit) {
  const std::size_t n = outline.size();
  if (n < 4)
    return 0;
  // The outline's normal (Newell's sum); dropping its largest axis keeps the most area.
  double normal[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const TVector3 &p = outline[i];
    const TVector3 &q = outline[(i + 1) % n];
    normal[0] += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
    normal[1] += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
    normal[2] += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
  }
  int drop = 2;
  if (std::fabs(normal[0]) > std::fabs(normal[1]) && std::fabs(normal[0]) > std::fabs(normal[2]))
    drop = 0;
  else if (std::fabs(normal[1]) > std::fabs(normal[2]))
    drop = 1;
  const int u = drop == 0 ? 1 : 0;
  const int v = drop == 2 ? 1 : 2;
  std::vector<TPoint2> points(n);
  for (std::size_t i = 0; i < n; ++i)
    points[i] = {outline[i][u], outline[i][v]};

  std::int64_t crossings = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TPoint2 &a = points[i], &b = points[(i + 1) % n];
    // Edges i and i + 1 share a point, and so do the last edge and the first.
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1)
        continue;
      if (Cross(a, b, points[j], points[(j + 1) % n]) && ++crossings > limit)
        return crossings;
    }
  }
  return crossings;
}

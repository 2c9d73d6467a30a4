/*
 * Counts a glyph solid's triangles and builds an extruded outline's side walls: one quad per
 * contour edge from z = 0 to the back, with normals averaged across smooth points and kept per
 * edge at corners.
 */
#include "objects/glyph_geometry.h"

#include <cmath>
#include <cstddef>

int TGlyphSolid::TriangleCount() const {
  // Face holds the front triangles only; when extruded the same set is drawn again as the back, so
  // it counts twice, and each wall quad is two triangles.
  const int faceTriangles = static_cast<int>(Face.size() / 3);
  return (Extrusion > 0 ? 2 * faceTriangles : faceTriangles) + static_cast<int>(Walls.size() / 4) * 2 +
         static_cast<int>(Bevel.size() / 3);
}

namespace {

struct TNormal2 {
  double x, y;
};

TNormal2 Normalized(double x, double y) {
  const double length = std::hypot(x, y);
  if (length == 0)
    return {0, 0};
  return {x / length, y / length};
}

} // namespace

std::vector<TGlyphWallVertex> BuildGlyphWalls(const TGlyphOutline &outline, float extrusion) {
  std::vector<TGlyphWallVertex> walls;
  if (!(extrusion > 0))
    return walls;
  const float back = -extrusion;
  for (const TGlyphContour &contour : outline.Contours) {
    const std::size_t n = contour.size();
    // The filled side is on the left of each edge, so the outward normal is its right.
    std::vector<TNormal2> edgeNormals(n);
    for (std::size_t i = 0; i < n; ++i) {
      const TGlyphPoint &a = contour[i];
      const TGlyphPoint &b = contour[(i + 1) % n];
      // The edge direction (dx, dy) turned clockwise to (dy, -dx): an edge along +x gets (0, -1),
      // the unfilled side.
      edgeNormals[i] = Normalized(b.Y - a.Y, a.X - b.X);
    }
    // The normal that edge uses at point: shared with the neighbouring edge where the outline
    // is smooth, its own at a corner.
    auto normalAt = [&](std::size_t point, std::size_t edge) {
      const TNormal2 own = edgeNormals[edge];
      if (!contour[point].Smooth)
        return own;
      // At the start point of an edge the neighbour is the previous edge, at its end point the
      // next one, wrapping around the contour.
      const TNormal2 other = edgeNormals[point == edge ? (edge + n - 1) % n : (edge + 1) % n];
      const TNormal2 mean = Normalized(own.x + other.x, own.y + other.y);
      // Opposite normals cancel to zero at a reversal; the edge's own normal is used then.
      return mean.x == 0 && mean.y == 0 ? own : mean;
    };
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      const TNormal2 ni = normalAt(i, i), nj = normalAt(j, i);
      const TVector3 normalI{static_cast<float>(ni.x), static_cast<float>(ni.y), 0};
      const TVector3 normalJ{static_cast<float>(nj.x), static_cast<float>(nj.y), 0};
      const float xi = static_cast<float>(contour[i].X), yi = static_cast<float>(contour[i].Y);
      const float xj = static_cast<float>(contour[j].X), yj = static_cast<float>(contour[j].Y);
      walls.push_back({{xi, yi, 0}, normalI});
      walls.push_back({{xi, yi, back}, normalI});
      walls.push_back({{xj, yj, back}, normalJ});
      walls.push_back({{xj, yj, 0}, normalJ});
    }
  }
  return walls;
}

// Flattened glyph contours and the side walls made from them, without OpenGL.
#include "fonts/glyph_outline.h"
#include "objects/glyph_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

// Returns the distance from (x, y) to the nearest point of the closed polygon, including the edge
// from the last point back to the first. Each edge is projected onto with t clamped to [0, 1], so
// points beyond an end measure to that end.
double DistanceToPolyline(double x, double y, const TGlyphContour &contour) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < contour.size(); ++i) {
    const TGlyphPoint &a = contour[i], &b = contour[(i + 1) % contour.size()];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy)));
  }
  return best;
}

// Looks for a point with exactly these coordinates. On a miss it records a failure but returns the
// first point, so the test can carry on; this needs a non-empty contour.
const TGlyphPoint &PointAt(const TGlyphContour &contour, double x, double y) {
  for (const TGlyphPoint &p : contour)
    if (p.X == x && p.Y == y)
      return p;
  ADD_FAILURE() << "no point at " << x << ", " << y;
  return contour.front();
}

// Each curve is sampled at 4001 evenly spaced parameters. The farthest sample from the flattened
// contour must lie within the tolerance, which catches chords that are too coarse. It must also
// exceed a tenth of the tolerance, which catches flattening that uses far more chords than needed.
TEST(GlyphContourBuilder, CurvesStayWithinTheToleranceWithoutWastingChords) {
  struct Curve {
    const char *what;
    // Draws the curve from (0, 0) and returns its point at parameter t.
    std::function<void(TGlyphContourBuilder &)> draw;
    std::function<std::array<double, 2>(double)> at;
  };
  const Curve curves[] = {
      {"quadratic", [](TGlyphContourBuilder &b) { b.ConicTo(1, 0, 1, 1); },
       [](double t) {
         // Quadratic Bézier from (0, 0) with control (1, 0) to (1, 1). At t = 0.5 it gives (2 ×
         // 0.25 + 0.25, 0.25) = (0.75, 0.25).
         return std::array<double, 2>{2 * (1 - t) * t + t * t, t * t};
       }},
      {"cubic", [](TGlyphContourBuilder &b) { b.CubicTo(0.6, -0.3, 1.4, 0.3, 0.2, 1); },
       [](double t) {
         const double s = 1 - t;
         // Cubic Bézier in Bernstein form with controls (0.6, -0.3) and (1.4, 0.3) and end (0.2,
         // 1). The start term drops out because the curve starts at the origin.
         return std::array<double, 2>{3 * s * s * t * 0.6 + 3 * s * t * t * 1.4 + t * t * t * 0.2,
                                      3 * s * s * t * -0.3 + 3 * s * t * t * 0.3 + t * t * t};
       }},
  };
  for (const Curve &curve : curves)
    for (double tolerance : {0.05, 0.005, 0.0005}) {
      SCOPED_TRACE(std::string(curve.what) + " within " + std::to_string(tolerance));
      TGlyphContourBuilder builder(tolerance);
      builder.MoveTo(0, 0);
      curve.draw(builder);
      const std::vector<TGlyphContour> contours = builder.Finish();
      // A single MoveTo yields a single contour. Finish closes it back to the start.
      ASSERT_EQ(contours.size(), 1u);
      double farthest = 0;
      for (int i = 0; i <= 4000; ++i) {
        const auto [x, y] = curve.at(i / 4000.0);
        farthest = std::max(farthest, DistanceToPolyline(x, y, contours[0]));
      }
      EXPECT_LE(farthest, tolerance);
      EXPECT_GT(farthest, tolerance / 8) << "more chords than the tolerance needs";
    }
}

TEST(GlyphContourBuilder, PointsAreSmoothAlongCurvesAndSharpAtCorners) {
  // A rounded box: a line along the bottom runs into a quarter curve, another curve turns to
  // the top line, the closing line meets the first one at a right angle.
  TGlyphContourBuilder builder(0.01);
  builder.MoveTo(0, 0);
  builder.LineTo(1, 0);
  builder.ConicTo(2, 0, 2, 1);
  builder.ConicTo(2, 2, 1, 2);
  builder.LineTo(0, 2);
  const std::vector<TGlyphContour> contours = builder.Finish();
  ASSERT_EQ(contours.size(), 1u);
  const TGlyphContour &c = contours[0];
  EXPECT_FALSE(PointAt(c, 0, 0).Smooth) << "closing line meets the first line at a right angle";
  EXPECT_TRUE(PointAt(c, 1, 0).Smooth) << "the line runs on into the curve";
  EXPECT_TRUE(PointAt(c, 2, 1).Smooth) << "two curves with a common tangent";
  EXPECT_TRUE(PointAt(c, 1, 2).Smooth);
  EXPECT_FALSE(PointAt(c, 0, 2).Smooth);
  // Only the two corners at (0, 0) and (0, 2) may be sharp. Every other point, the chord points
  // included, must be smooth.
  const auto inner = std::count_if(c.begin(), c.end(), [](const TGlyphPoint &p) { return p.Smooth; });
  EXPECT_EQ(static_cast<std::size_t>(inner), c.size() - 2) << "every chord point inside a curve is smooth";
}

TEST(GlyphContourBuilder, RepeatedPointsMergeAndFlatContoursAreDropped) {
  TGlyphContourBuilder builder(0.01);
  builder.MoveTo(0, 0);
  builder.LineTo(1, 0);
  builder.LineTo(1, 0);
  builder.LineTo(0, 1);
  builder.LineTo(0, 0);
  builder.MoveTo(5, 5); // a line there and back encloses nothing
  builder.LineTo(6, 5);
  builder.MoveTo(7, 7); // a lone point
  const std::vector<TGlyphContour> contours = builder.Finish();
  // The repeated (1, 0) merges, and the closing LineTo(0, 0) merges with the start, which leaves
  // the triangle (0, 0), (1, 0), (0, 1). The two-point and one-point contours enclose nothing and
  // are dropped.
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].size(), 3u);
}

// A counter-clockwise unit square. `sharp` sets the Smooth flag of all four points at once.
TGlyphOutline Square(bool sharp) {
  TGlyphOutline outline;
  outline.Contours.push_back({{0, 0, !sharp}, {1, 0, !sharp}, {1, 1, !sharp}, {0, 1, !sharp}});
  return outline;
}

TVector3 Cross(const TVector3 &a, const TVector3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const TVector3 &a, const TVector3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TVector3 Minus(const TVector3 &a, const TVector3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

TEST(GlyphWalls, CornersKeepEachWallsOwnNormalFacingOut) {
  // A square of sharp points at depth 0.5 gives 4 walls × 4 vertices = 16. Each wall's vertices
  // carry only that wall's normal. The first edge runs from (0, 0) to (1, 0), so its outward
  // normal is -y. Each wall runs front, back, back, front in z.
  const std::vector<TGlyphWallVertex> walls = BuildGlyphWalls(Square(true), 0.5f);
  ASSERT_EQ(walls.size(), 16u);
  const TVector3 outward[] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const TGlyphWallVertex *v = &walls[4 * q];
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(v[k].Normal, outward[q]);
    EXPECT_EQ(v[0].Position[2], 0);
    EXPECT_EQ(v[1].Position[2], -0.5f);
    EXPECT_EQ(v[2].Position[2], -0.5f);
    EXPECT_EQ(v[3].Position[2], 0);
    // Counter-clockwise seen from outside.
    EXPECT_GT(Dot(Cross(Minus(v[1].Position, v[0].Position), Minus(v[2].Position, v[0].Position)), outward[q]), 0);
  }
}

TEST(GlyphWalls, SmoothPointsShareOneNormalBetweenNeighbouringWalls) {
  // A circle, counter-clockwise, and a smaller hole in it, clockwise.
  TGlyphOutline ring;
  // The negative radius flips y, so the inner contour of radius 0.5 runs clockwise and forms a
  // hole. Each contour has 24 points, giving 2 × 24 walls of 4 vertices.
  for (double radius : {1.0, -0.5}) {
    TGlyphContour &contour = ring.Contours.emplace_back();
    for (int i = 0; i < 24; ++i) {
      const double angle = 2 * std::numbers::pi * i / 24;
      contour.push_back({std::abs(radius) * std::cos(angle), radius * std::sin(angle), true});
    }
  }
  const std::vector<TGlyphWallVertex> walls = BuildGlyphWalls(ring, 0.2f);
  ASSERT_EQ(walls.size(), 2u * 24 * 4);
  for (std::size_t q = 0; q < walls.size() / 4; ++q) {
    SCOPED_TRACE(q);
    const TGlyphWallVertex *v = &walls[4 * q];
    const bool hole = q >= 24;
    // The next wall wraps within its own contour. For the last hole wall, q = 47: (47 + 1 - 24) %
    // 24 + 24 = 24, the hole's first wall.
    const std::size_t next = hole ? (q + 1 - 24) % 24 + 24 : (q + 1) % 24;
    for (int k = 0; k < 4; ++k) {
      // Outside the ring the normal points away from the centre, in the hole towards it.
      const TVector3 radial{v[k].Position[0], v[k].Position[1], 0};
      // The dot product is divided only by the radial length, so a cosine of ±1 also requires a
      // unit-length normal.
      const float cosine = Dot(v[k].Normal, radial) / std::sqrt(Dot(radial, radial));
      EXPECT_NEAR(cosine, hole ? -1 : 1, 1e-5);
    }
    // At a smooth point, the last vertex of one wall and the first vertex of the next wall share
    // one normal.
    EXPECT_EQ(v[3].Normal, walls[4 * next].Normal);
  }
}

// Depth 0 produces no walls, even for a square made of smooth points.
TEST(GlyphWalls, AFlatGlyphHasNoWalls) { EXPECT_TRUE(BuildGlyphWalls(Square(false), 0).empty()); }

} // namespace

#include "objects/glyph_bevel.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace {

// Clipper works on integers: outline units times this, a millionth of an em.
constexpr double ClipperScale = 1 << 20;

// Walls shade round where the outline turns by less than about 20°.
constexpr double WallSmoothCosine = 0.94;

using TRing = ClipperLib::Paths;

struct TNormal2 {
  double x, y;
};

TNormal2 Normalized(double x, double y) {
  const double length = std::hypot(x, y);
  return length == 0 ? TNormal2{0, 0} : TNormal2{x / length, y / length};
}

// Ring points as the tessellator hands them back (floats), for finding which ring a vertex of
// a band belongs to and its normal there.
using TPointKey = std::pair<float, float>;

struct TRingPoint {
  int Ring;
  TNormal2 Outward;
};

TPointKey Key(const ClipperLib::IntPoint &p) {
  return {static_cast<float>(static_cast<double>(p.X) / ClipperScale),
          static_cast<float>(static_cast<double>(p.Y) / ClipperScale)};
}

// The outward normal of a ring at each point: the mean of its two edges' (the filled side is
// on the left of each edge, so outward is to the right).
void AddRingPoints(const TRing &ring, int index, std::map<TPointKey, TRingPoint> &points) {
  for (const ClipperLib::Path &path : ring) {
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
      const ClipperLib::IntPoint &prev = path[(i + n - 1) % n], &p = path[i], &next = path[(i + 1) % n];
      const TNormal2 a = Normalized(static_cast<double>(p.Y - prev.Y), static_cast<double>(prev.X - p.X));
      const TNormal2 b = Normalized(static_cast<double>(next.Y - p.Y), static_cast<double>(p.X - next.X));
      const TNormal2 mean = Normalized(a.x + b.x, a.y + b.y);
      points.emplace(Key(p), TRingPoint{index, mean});
    }
  }
}

TGlyphOutline ToOutline(const TRing &ring, bool reversed) {
  TGlyphOutline outline;
  outline.FillRule = TGlyphFillRule::gfrNonZero;
  for (const ClipperLib::Path &path : ring) {
    TGlyphContour contour;
    for (const ClipperLib::IntPoint &p : path)
      contour.push_back({static_cast<double>(p.X) / ClipperScale, static_cast<double>(p.Y) / ClipperScale, false});
    if (reversed)
      std::reverse(contour.begin(), contour.end());
    outline.Contours.push_back(std::move(contour));
  }
  return outline;
}

} // namespace

std::optional<TGlyphSolid> BuildBevelledGlyphSolid(const TGlyphOutline &outline, TGlyphTessellator &tessellator,
                                                   float extrusion, float depth, int segments) {
  TGlyphSolid solid;
  solid.Extrusion = extrusion;
  solid.Advance = static_cast<float>(outline.Advance);
  depth = std::min(depth, extrusion / 2);
  segments = std::clamp(segments, 1, MaxBevelSegments);

  TRing source;
  for (const TGlyphContour &contour : outline.Contours) {
    ClipperLib::Path path;
    for (const TGlyphPoint &p : contour)
      path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.X * ClipperScale)),
                      static_cast<ClipperLib::cInt>(std::llround(p.Y * ClipperScale))});
    source.push_back(std::move(path));
  }
  // Ring 0: overlaps merged, repeated and collinear points gone.
  std::vector<TRing> rings(1);
  ClipperLib::SimplifyPolygons(source, rings[0],
                               outline.FillRule == TGlyphFillRule::gfrEvenOdd ? ClipperLib::pftEvenOdd
                                                                              : ClipperLib::pftNonZero);
  ClipperLib::CleanPolygons(rings[0]);
  if (rings[0].empty())
    return solid;
  std::vector<double> angles(1, 0.0);
  for (int k = 1; k <= segments; ++k) {
    const double angle = std::numbers::pi / 2 * k / segments;
    ClipperLib::ClipperOffset offset;
    offset.AddPaths(rings[0], ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    TRing inset;
    offset.Execute(inset, -depth * (1 - std::cos(angle)) * ClipperScale);
    ClipperLib::CleanPolygons(inset);
    if (inset.empty())
      break;
    rings.push_back(std::move(inset));
    angles.push_back(angle);
  }
  const std::size_t last = rings.size() - 1;
  // Depths of the rings at the front; the back mirrors them. Computed once, so that every
  // piece that meets at a ring uses the very same numbers.
  std::vector<float> front(rings.size()), back(rings.size());
  for (std::size_t k = 0; k < rings.size(); ++k) {
    front[k] = static_cast<float>(-depth + depth * std::sin(angles[k]));
    back[k] = -extrusion - front[k];
  }
  std::map<TPointKey, TRingPoint> points;
  for (std::size_t k = rings.size(); k-- > 0;)
    AddRingPoints(rings[k], static_cast<int>(k), points);

  // One segment is a flat chamfer at 45°; more follow the quarter round.
  auto normal = [&](TNormal2 outward, double angle, bool atBack) {
    const double tilt = segments == 1 ? std::numbers::pi / 4 : angle;
    const float z = static_cast<float>(std::sin(tilt));
    return TVector3{static_cast<float>(outward.x * std::cos(tilt)), static_cast<float>(outward.y * std::cos(tilt)),
                    atBack ? -z : z};
  };
  auto addTriangle = [&](const TGlyphBevelVertex &a, const TGlyphBevelVertex &b, const TGlyphBevelVertex &c,
                         bool atBack) {
    solid.Bevel.push_back(a);
    if (atBack) {
      solid.Bevel.push_back(c);
      solid.Bevel.push_back(b);
    } else {
      solid.Bevel.push_back(b);
      solid.Bevel.push_back(c);
    }
  };

  // The faces: the innermost ring, front and back.
  std::optional<std::vector<TVector2>> cap = tessellator.Triangulate(ToOutline(rings[last], false));
  if (!cap)
    return std::nullopt;
  for (bool atBack : {false, true}) {
    const float z = atBack ? back[last] : front[last];
    const TVector3 n{0, 0, atBack ? -1.0f : 1.0f};
    for (std::size_t i = 0; i + 2 < cap->size(); i += 3)
      addTriangle({{(*cap)[i][0], (*cap)[i][1], z}, n}, {{(*cap)[i + 1][0], (*cap)[i + 1][1], z}, n},
                  {{(*cap)[i + 2][0], (*cap)[i + 2][1], z}, n}, atBack);
  }

  // The bands: the region inside ring k and outside ring k + 1.
  for (std::size_t k = 0; k < last; ++k) {
    TGlyphOutline band = ToOutline(rings[k], false);
    for (TGlyphContour &contour : ToOutline(rings[k + 1], true).Contours)
      band.Contours.push_back(std::move(contour));
    std::optional<std::vector<TVector2>> triangles = tessellator.Triangulate(band);
    if (!triangles)
      return std::nullopt;
    for (bool atBack : {false, true}) {
      auto vertex = [&](const TVector2 &v) {
        auto found = points.find({v[0], v[1]});
        // A point GLU made itself (it should make none): the outer ring's depth, facing out.
        const std::size_t ring = found != points.end() ? static_cast<std::size_t>(found->second.Ring) : k;
        const TNormal2 outward = found != points.end() ? found->second.Outward : TNormal2{0, 0};
        // Within this band, the flat part of a stroke too thin for the inner ring lies at the
        // outer ring's depth.
        const std::size_t at = ring == k + 1 ? ring : k;
        return TGlyphBevelVertex{{v[0], v[1], atBack ? back[at] : front[at]}, normal(outward, angles[at], atBack)};
      };
      for (std::size_t i = 0; i + 2 < triangles->size(); i += 3)
        addTriangle(vertex((*triangles)[i]), vertex((*triangles)[i + 1]), vertex((*triangles)[i + 2]), atBack);
    }
  }

  // The side walls along ring 0, between the bevels: smooth where the ring turns gently.
  if (front[0] > back[0]) {
    for (const ClipperLib::Path &path : rings[0]) {
      const std::size_t n = path.size();
      std::vector<TNormal2> edges(n);
      for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint &a = path[i], &b = path[(i + 1) % n];
        edges[i] = Normalized(static_cast<double>(b.Y - a.Y), static_cast<double>(a.X - b.X));
      }
      auto normalAt = [&](std::size_t point, std::size_t edge) {
        const TNormal2 own = edges[edge];
        const TNormal2 other = edges[point == edge ? (edge + n - 1) % n : (edge + 1) % n];
        if (own.x * other.x + own.y * other.y < WallSmoothCosine)
          return TVector3{static_cast<float>(own.x), static_cast<float>(own.y), 0};
        const TNormal2 mean = Normalized(own.x + other.x, own.y + other.y);
        return TVector3{static_cast<float>(mean.x), static_cast<float>(mean.y), 0};
      };
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const TPointKey pi = Key(path[i]), pj = Key(path[j]);
        const TVector3 ni = normalAt(i, i), nj = normalAt(j, i);
        solid.Walls.push_back({{pi.first, pi.second, front[0]}, ni});
        solid.Walls.push_back({{pi.first, pi.second, back[0]}, ni});
        solid.Walls.push_back({{pj.first, pj.second, back[0]}, nj});
        solid.Walls.push_back({{pj.first, pj.second, front[0]}, nj});
      }
    }
  }
  return solid;
}

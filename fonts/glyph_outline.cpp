/*
 * Flattens glyph outlines into closed polygons. A TGlyphContourBuilder receives MoveTo, LineTo,
 * ConicTo and CubicTo in the order an outline walk gives them. It splits each curve into enough
 * chords to stay within its tolerance, and marks each vertex smooth or corner from the tangents
 * that meet there. A contour ends at the next MoveTo or at Finish, which closes it and hands back
 * every contour of three or more vertices.
 */
#include "fonts/glyph_outline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

double Length(double x, double y) { return std::hypot(x, y); }

} // namespace

TGlyphContourBuilder::TGlyphContourBuilder(double tolerance) : m_Tolerance(tolerance) { assert(tolerance > 0); }

void TGlyphContourBuilder::MoveTo(double x, double y) {
  // The previous contour is closed first, so a new MoveTo never leaves one open behind it.
  CloseContour();
  m_Open = true;
  m_HasPiece = false;
  m_Start = m_Current = {x, y};
  m_Contour.clear();
  m_Contour.push_back({x, y, false});
}

void TGlyphContourBuilder::LineTo(double x, double y) {
  const TVec d{x - m_Current.x, y - m_Current.y};
  // A zero-length line adds no vertex and no tangent, so it cannot turn a smooth join into a
  // corner.
  if (d.x == 0 && d.y == 0)
    return;
  AddPiece({{x, y}}, d, d);
}

void TGlyphContourBuilder::ConicTo(double cx, double cy, double x, double y) {
  const TVec p0 = m_Current;
  if (cx == p0.x && cy == p0.y && x == p0.x && y == p0.y)
    return;
  // The second derivative is the constant 2 (p0 - 2c + p2).
  const int n = ChordCount(2 * Length(p0.x - 2 * cx + x, p0.y - 2 * cy + y));
  std::vector<TVec> points;
  points.reserve(n);
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n, s = 1 - t;
    points.push_back({s * s * p0.x + 2 * s * t * cx + t * t * x, s * s * p0.y + 2 * s * t * cy + t * t * y});
  }
  points.push_back({x, y});
  // The start tangent points at the control point. When the control sits on an end point, the
  // chord from p0 to the end stands in for the missing tangent.
  TVec start{cx - p0.x, cy - p0.y};
  if (start.x == 0 && start.y == 0)
    start = {x - p0.x, y - p0.y};
  TVec end{x - cx, y - cy};
  if (end.x == 0 && end.y == 0)
    end = {x - p0.x, y - p0.y};
  AddPiece(points, start, end);
}

void TGlyphContourBuilder::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  const TVec p0 = m_Current;
  if (c1x == p0.x && c1y == p0.y && c2x == p0.x && c2y == p0.y && x == p0.x && y == p0.y)
    return;
  // The second derivative moves linearly between 6 (p0 - 2c1 + c2) and 6 (c1 - 2c2 + p3).
  const double bound =
      6 * std::max(Length(p0.x - 2 * c1x + c2x, p0.y - 2 * c1y + c2y), Length(c1x - 2 * c2x + x, c1y - 2 * c2y + y));
  const int n = ChordCount(bound);
  std::vector<TVec> points;
  points.reserve(n);
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n, s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    points.push_back({a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y});
  }
  points.push_back({x, y});
  // A control point on its end point leaves the direction to the next one.
  auto direction = [](TVec from, std::initializer_list<TVec> towards) {
    for (TVec to : towards)
      if (to.x != from.x || to.y != from.y)
        return TVec{to.x - from.x, to.y - from.y};
    return TVec{0, 0};
  };
  // start looks forward from p0 and back looks from the end toward p0; back is negated so that
  // both tangents point along the curve. The early return above guarantees that neither one is
  // zero.
  const TVec start = direction(p0, {{c1x, c1y}, {c2x, c2y}, {x, y}});
  const TVec back = direction({x, y}, {{c2x, c2y}, {c1x, c1y}, p0});
  AddPiece(points, start, {-back.x, -back.y});
}

std::vector<TGlyphContour> TGlyphContourBuilder::Finish() {
  CloseContour();
  // std::exchange hands over the contours and leaves the builder empty, ready for another glyph.
  return std::exchange(m_Contours, {});
}

int TGlyphContourBuilder::ChordCount(double secondDerivativeBound) const {
  // A chord over a parameter step h stays within h^2/8 * max|B''| of the curve.
  const double n = std::ceil(std::sqrt(secondDerivativeBound / (8 * m_Tolerance)));
  // This also catches NaN and a zero bound, giving a single chord.
  if (!(n >= 1))
    return 1;
  return n >= MaxChordsPerCurve ? MaxChordsPerCurve : static_cast<int>(n);
}

void TGlyphContourBuilder::AddPiece(const std::vector<TVec> &points, TVec startTangent, TVec endTangent) {
  // A piece with no MoveTo before it, or one that comes after CloseContour, starts a contour at
  // the current point.
  if (!m_Open)
    MoveTo(m_Current.x, m_Current.y);
  if (m_HasPiece) {
    // The join vertex is the last point of the previous piece, whose Smooth flag stayed false
    // until this join was known.
    m_Contour.back().Smooth = SmoothJoin(m_LastTangent, startTangent);
  } else {
    m_FirstTangent = startTangent;
    m_HasPiece = true;
  }
  // Points equal to the last vertex are dropped. Every point of a piece except its final one is
  // curve-interior and is marked smooth.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TVec p = points[i];
    if (p.x == m_Contour.back().X && p.y == m_Contour.back().Y)
      continue;
    m_Contour.push_back({p.x, p.y, i + 1 < points.size()});
  }
  m_LastTangent = endTangent;
  // points is never empty, because each caller passes the end point last.
  m_Current = points.back();
}

bool TGlyphContourBuilder::SmoothJoin(TVec in, TVec out) {
  const double lengths = Length(in.x, in.y) * Length(out.x, out.y);
  if (lengths == 0)
    return false;
  // A cosine test: the join is smooth when the tangents turn by at most SmoothJoinDegrees, and a
  // zero-length tangent counts as a corner.
  return (in.x * out.x + in.y * out.y) / lengths >= std::cos(SmoothJoinDegrees * std::numbers::pi / 180);
}

void TGlyphContourBuilder::CloseContour() {
  if (!m_Open)
    return;
  // This must run while m_Open is still true; otherwise AddPiece would open a new contour at the
  // current point.
  if (m_Current.x != m_Start.x || m_Current.y != m_Start.y)
    LineTo(m_Start.x, m_Start.y);
  m_Open = false;
  // The closing point repeats the first vertex, so it is removed to keep each vertex once. The
  // first vertex's Smooth flag then comes from the last and first tangents.
  if (m_Contour.size() > 1 && m_Contour.back().X == m_Contour.front().X && m_Contour.back().Y == m_Contour.front().Y)
    m_Contour.pop_back();
  if (m_HasPiece)
    m_Contour.front().Smooth = SmoothJoin(m_LastTangent, m_FirstTangent);
  // Fewer than three vertices enclose no area, so such a contour is dropped.
  if (m_Contour.size() >= 3)
    m_Contours.push_back(std::move(m_Contour));
  m_Contour.clear();
}

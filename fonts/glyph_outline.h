// The outline of one glyph as plain data, and the builder that flattens curved outlines into it.
//
// A TGlyphOutline is a value: closed polylines in em units (the em square is 1.0 high), with
// the glyph origin (left end of the baseline) at (0, 0), the rule that fills them and the
// advance to the next glyph's origin. It owns its points and refers to nothing, so the code
// that turns it into geometry needs neither FreeType nor OpenGL.
//
// Contours run with the filled side on their left: outer contours counter-clockwise, holes
// clockwise, seen with +y up. Each point tells whether the outline passes through it smoothly
// (inside a curve, or where two pieces meet without a corner) or turns a corner there, so
// that side walls can be shaded round along curves and crisp at corners.
#pragma once

#include "components/enumeration.h"

#include <cstdint>
#include <vector>

enum class TGlyphFillRule : uint8_t { gfrNonZero, gfrEvenOdd };
constexpr auto EnumNames(TGlyphFillRule) { return MakeEnumNames("gfrNonZero", "gfrEvenOdd"); }

struct TGlyphPoint {
  double X = 0;
  double Y = 0;
  // The outline's direction does not change here (false: a corner).
  bool Smooth = false;
};

// A closed polyline of at least three points; the last point connects back to the first.
using TGlyphContour = std::vector<TGlyphPoint>;

struct TGlyphOutline {
  std::vector<TGlyphContour> Contours;
  TGlyphFillRule FillRule = TGlyphFillRule::gfrNonZero;
  // Distance along +x from this glyph's origin to the next one's, em units.
  double Advance = 0;
};

// Builds flattened contours from lines and quadratic and cubic Bézier curves, as a font's
// outline describes them. Each curve becomes straight chords that stay within the tolerance
// of the true curve (a guaranteed bound, from the curve's second derivative). Points repeated
// in a row are merged; contours left with fewer than three points are dropped. Where two
// pieces meet, the point is smooth when their tangents differ by less than SmoothJoinDegrees.
class TGlyphContourBuilder {
public:
  static constexpr double SmoothJoinDegrees = 15.0;
  // No curve is cut into more chords than this, whatever the tolerance.
  static constexpr int MaxChordsPerCurve = 1024;

  // tolerance: the largest distance allowed between a curve and its chords; must be > 0.
  explicit TGlyphContourBuilder(double tolerance);

  // Starts a new contour (closing the current one).
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void ConicTo(double cx, double cy, double x, double y);
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);

  // Closes the last contour and hands over every contour built since construction.
  std::vector<TGlyphContour> Finish();

private:
  struct TVec {
    double x, y;
  };
  void CloseContour();
  // Appends the points of a piece starting at the current point; inner points are smooth.
  // startTangent and endTangent give the piece's direction at its ends.
  void AddPiece(const std::vector<TVec> &points, TVec startTangent, TVec endTangent);
  int ChordCount(double secondDerivativeBound) const;
  // Whether a piece leaving in direction out continues one arriving in direction in.
  static bool SmoothJoin(TVec in, TVec out);

  double m_Tolerance;
  std::vector<TGlyphContour> m_Contours;
  TGlyphContour m_Contour;
  bool m_Open = false;
  TVec m_Start{0, 0};
  TVec m_Current{0, 0};
  // Direction of the contour's first piece at its start, and of the last piece at its end.
  TVec m_FirstTangent{0, 0};
  TVec m_LastTangent{0, 0};
  bool m_HasPiece = false;
};

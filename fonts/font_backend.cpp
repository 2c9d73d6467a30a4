/*
 * Gives the font code a single fontconfig configuration for the whole process, and turns the glyph
 * in a FreeType slot into contours in em units. SlotOutline scales the outline up, optionally
 * emboldens and transforms it, and then walks it with FreeType's decomposer. The decomposer's C
 * callbacks forward each segment to a TGlyphContourBuilder and hold back any exception until the
 * walk has returned.
 */
#include "fonts/font_backend.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// Outlines are handled at 64 times their design units, so that emboldening and slanting,
// which FreeType does in integer coordinates, keep a sixty-fourth of a unit of precision.
constexpr FT_Fixed OutlineScale = 64;

// FreeType's outline walk calls back from C: the builder's failures are kept here and raised
// once FreeType has returned.
struct TDecomposition {
  TGlyphContourBuilder *Builder;
  double Scale;
  std::exception_ptr Failure;

  // Nothing thrown may cross FreeType's C frames, so the exception is kept, and the nonzero return
  // makes FT_Outline_Decompose stop the walk.
  template <class F> static int Guard(void *user, F step) {
    auto *self = static_cast<TDecomposition *>(user);
    try {
      step(*self->Builder, self->Scale);
      return 0;
    } catch (...) {
      self->Failure = std::current_exception();
      return 1;
    }
  }
};

int MoveTo(const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) { b.MoveTo(to->x * k, to->y * k); });
}
int LineTo(const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) { b.LineTo(to->x * k, to->y * k); });
}
int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) {
    b.ConicTo(control->x * k, control->y * k, to->x * k, to->y * k);
  });
}
int CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
  return TDecomposition::Guard(user, [&](TGlyphContourBuilder &b, double k) {
    b.CubicTo(c1->x * k, c1->y * k, c2->x * k, c2->y * k, to->x * k, to->y * k);
  });
}

struct TConfigDeleter {
  void operator()(FcConfig *config) const { FcConfigDestroy(config); }
};

} // namespace

FcConfig *SharedFontConfig() {
  // The function-local static is created on the first call, only once even with concurrent
  // callers, and destroyed at exit. It holds null when loading failed, which MatchFace treats as
  // no match.
  static const std::unique_ptr<FcConfig, TConfigDeleter> config(FcInitLoadConfigAndFonts());
  return config.get();
}

// A 2048-unit em, for example, gives about 85.3 design units.
double EmboldenStrength(FT_Face face) { return face->units_per_EM / 24.0; }

TGlyphOutline SlotOutline(FT_Face face, bool embolden, const FT_Matrix *transform, double deviation) {
  TGlyphOutline result;
  FT_GlyphSlot slot = face->glyph;
  FT_Outline &outline = slot->outline;
  const double unitsPerEm = face->units_per_EM;
  double advance = static_cast<double>(slot->metrics.horiAdvance);

  // FT_Matrix entries are 16.16 fixed point, so 64 << 16 scales both axes by 64.
  const FT_Matrix scale{OutlineScale << 16, 0, 0, OutlineScale << 16};
  FT_Outline_Transform(&outline, &scale);
  if (embolden) {
    // The strength is in scaled coordinates: for a 2048-unit em it is round(85.33 × 64) = 5461,
    // and the advance grows by 5461 / 64, about 85.3 design units.
    const FT_Pos strength = static_cast<FT_Pos>(std::lround(EmboldenStrength(face) * OutlineScale));
    FT_Outline_EmboldenXY(&outline, strength, strength);
    advance += static_cast<double>(strength) / OutlineScale;
  }
  if (transform)
    FT_Outline_Transform(&outline, transform);

  const double designUnit = 1.0 / unitsPerEm;
  // The flattening tolerance is in em units and is never allowed below one design unit.
  TGlyphContourBuilder builder(deviation > designUnit ? deviation : designUnit);
  // The scale undoes both the 64-times enlargement and the design units, so coordinates reach the
  // builder in ems.
  TDecomposition decomposition{&builder, designUnit / OutlineScale, nullptr};
  const FT_Outline_Funcs funcs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
  const FT_Error error = FT_Outline_Decompose(&outline, &funcs, &decomposition);
  // This is checked before error because a builder failure also ends the walk with an error code,
  // and the builder's own exception is the one raised.
  if (decomposition.Failure)
    std::rethrow_exception(decomposition.Failure);
  if (error != 0)
    return result;

  result.Contours = builder.Finish();
  // TrueType draws outer contours clockwise; turn them so the filled side is on the left.
  if (FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE)
    for (TGlyphContour &contour : result.Contours)
      std::reverse(contour.begin(), contour.end());
  result.FillRule =
      (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) ? TGlyphFillRule::gfrEvenOdd : TGlyphFillRule::gfrNonZero;
  // Advance is in design units up to this point; dividing by the em gives ems, so 1229 units of a
  // 2048-unit em is about 0.6.
  result.Advance = advance * designUnit;
  return result;
}

// The glyph outlines of the installed fonts that the title uses: Liberation Sans stands for
// "Arial", Comic Neue for "Comic Sans MS", DejaVu Sans fills in what those lack.
#include "fonts/outline_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr unsigned char CyrillicTse = 0xD6; // Ц
constexpr unsigned char CyrillicO = 0xCE;   // О
constexpr unsigned char CyrillicSmallYa = 0xFF;
constexpr unsigned char NoCharacter = 0x98; // a code the code page leaves unassigned

double SignedArea(const TGlyphContour &contour) {
  double twice = 0;
  for (std::size_t i = 0; i < contour.size(); ++i) {
    const TGlyphPoint &a = contour[i], &b = contour[(i + 1) % contour.size()];
    twice += a.X * b.Y - b.X * a.Y;
  }
  return twice / 2;
}

double Area(const TGlyphOutline &outline) {
  double area = 0;
  for (const TGlyphContour &contour : outline.Contours)
    area += SignedArea(contour);
  return area;
}

double MaxY(const TGlyphOutline &outline) {
  double top = -std::numeric_limits<double>::infinity();
  for (const TGlyphContour &contour : outline.Contours)
    for (const TGlyphPoint &p : contour)
      top = std::max(top, p.Y);
  return top;
}

// The leftmost point where the outline crosses the horizontal line at y.
double LeftmostAt(const TGlyphOutline &outline, double y) {
  double left = std::numeric_limits<double>::infinity();
  for (const TGlyphContour &contour : outline.Contours)
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const TGlyphPoint &a = contour[i], &b = contour[(i + 1) % contour.size()];
      if ((a.Y < y) != (b.Y < y))
        left = std::min(left, a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X));
    }
  return left;
}

// How far the glyph's left edge leans right between y = 0.1 and y = 0.6 (0 when upright).
double Lean(const TGlyphOutline &outline) { return LeftmostAt(outline, 0.6) - LeftmostAt(outline, 0.1); }

double DistanceToSegment(const TGlyphPoint &p, const TGlyphPoint &a, const TGlyphPoint &b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 == 0 ? 0 : std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double DistanceToOutline(const TGlyphPoint &p, const TGlyphOutline &outline) {
  double best = std::numeric_limits<double>::infinity();
  for (const TGlyphContour &contour : outline.Contours)
    for (std::size_t i = 0; i < contour.size(); ++i)
      best = std::min(best, DistanceToSegment(p, contour[i], contour[(i + 1) % contour.size()]));
  return best;
}

std::unique_ptr<TOutlineFont> MakeFont(const char *name, TFontStyles style) {
  std::unique_ptr<TOutlineFont> font = TOutlineFont::Create(name, style);
  if (!font)
    ADD_FAILURE() << "no font for " << name;
  return font;
}

TEST(OutlineFont, ArialIsLiberationSansWithItsCyrillic) {
  auto font = MakeFont("Arial", {});
  ASSERT_TRUE(font);
  for (unsigned char code : {static_cast<unsigned char>('A'), CyrillicTse, CyrillicSmallYa}) {
    SCOPED_TRACE(static_cast<int>(code));
    const std::optional<TGlyphFace> face = font->Face(code);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Family, "Liberation Sans");
    EXPECT_FALSE(face->SyntheticBold || face->SyntheticSlant);
  }
}

TEST(OutlineFont, GlyphsAreInEmUnits) {
  auto font = MakeFont("Arial", {});
  ASSERT_TRUE(font);
  // Liberation Sans's capital H stands 1409 of 2048 units high and spaces advance by 569.
  EXPECT_NEAR(MaxY(font->Glyph('H', 0)), 1409.0 / 2048, 1e-9);
  const TGlyphOutline space = font->Glyph(' ', 0);
  EXPECT_TRUE(space.Contours.empty());
  EXPECT_NEAR(space.Advance, 569.0 / 2048, 1e-9);
}

TEST(OutlineFont, EveryCyrillicLetterOfArialBoldHasAGlyph) {
  auto font = MakeFont("Arial", {TFontStyle::fsBold});
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Face(CyrillicTse)->Style, "Bold");
  for (int code = 0xC0; code <= 0xFF; ++code) {
    SCOPED_TRACE(code);
    const TGlyphOutline glyph = font->Glyph(static_cast<unsigned char>(code), 0);
    EXPECT_FALSE(glyph.Contours.empty());
    EXPECT_GT(glyph.Advance, 0.3);
  }
}

TEST(OutlineFont, ContoursKeepTheFilledSideOnTheirLeft) {
  auto font = MakeFont("Arial", {});
  ASSERT_TRUE(font);
  const TGlyphOutline o = font->Glyph(CyrillicO, 0);
  ASSERT_EQ(o.Contours.size(), 2u);
  const double a = SignedArea(o.Contours[0]), b = SignedArea(o.Contours[1]);
  EXPECT_GT(std::max(a, b), 0) << "the outer contour runs counter-clockwise";
  EXPECT_LT(std::min(a, b), 0) << "the hole runs clockwise";
  EXPECT_EQ(o.FillRule, TGlyphFillRule::gfrNonZero);
}

// Control codes among them: some installed faces map C1 controls (0x98) to a glyph.
TEST(OutlineFont, ACodeThatNoFaceHasGivesAnEmptyGlyph) {
  auto font = MakeFont("Arial", {});
  ASSERT_TRUE(font);
  for (unsigned char code : {NoCharacter, static_cast<unsigned char>(0x01), static_cast<unsigned char>(0x7F)}) {
    SCOPED_TRACE(static_cast<int>(code));
    const TGlyphOutline glyph = font->Glyph(code, 0);
    EXPECT_TRUE(glyph.Contours.empty());
    EXPECT_EQ(glyph.Advance, 0);
    EXPECT_FALSE(font->Face(code));
  }
}

TEST(OutlineFont, CoarserDeviationStaysWithinItsDistanceOfTheFinestOutline) {
  auto font = MakeFont("Arial", {});
  ASSERT_TRUE(font);
  const TGlyphOutline finest = font->Glyph(CyrillicO, 0);
  for (double deviation : {0.002, 0.01, 0.05}) {
    SCOPED_TRACE(deviation);
    const TGlyphOutline coarse = font->Glyph(CyrillicO, deviation);
    std::size_t finePoints = 0, coarsePoints = 0;
    double farthest = 0;
    for (const TGlyphContour &contour : finest.Contours) {
      finePoints += contour.size();
      for (const TGlyphPoint &p : contour)
        farthest = std::max(farthest, DistanceToOutline(p, coarse));
    }
    for (const TGlyphContour &contour : coarse.Contours)
      coarsePoints += contour.size();
    // The finest outline lies within one design unit of the true curve.
    EXPECT_LE(farthest, deviation + 1.0 / 2048);
    EXPECT_GT(farthest, deviation / 8) << "the deviation is not used";
    EXPECT_LT(coarsePoints, finePoints);
  }
}

// "Comic Sans MS" is Comic Neue here, which has no Cyrillic: its Ц comes from the declared
// fallback, DejaVu Sans, however many other fonts fontconfig would rank first (CI installs
// Ghostscript's and Noto's for that), and must still be bold and slanted, natively or made so.
TEST(OutlineFont, AFallbackGlyphComesFromTheDeclaredFaceInTheAskedStyle) {
  auto boldItalic = MakeFont("Comic Sans MS", {TFontStyle::fsBold, TFontStyle::fsItalic});
  auto arial = MakeFont("Arial", {});
  auto plain = MakeFont("DejaVu Sans", {});
  ASSERT_TRUE(boldItalic && arial && plain);
  EXPECT_EQ(boldItalic->Face('A')->Family, "Comic Neue");
  const std::optional<TGlyphFace> face = boldItalic->Face(CyrillicTse);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->Family, GlyphFallbackFamilies[0]);
  EXPECT_EQ(face->Style, "Bold Oblique");
  ASSERT_EQ(plain->Face(CyrillicTse)->Style, "Book");

  const TGlyphOutline tse = boldItalic->Glyph(CyrillicTse, 0);
  const TGlyphOutline plainTse = plain->Glyph(CyrillicTse, 0);
  ASSERT_FALSE(tse.Contours.empty());
  EXPECT_NEAR(Lean(arial->Glyph(CyrillicTse, 0)), 0, 1e-9) << "an upright stem does not lean";
  EXPECT_GT(Lean(tse), 0.05);
  EXPECT_GT(Area(tse), 1.2 * Area(plainTse));
  EXPECT_GT(tse.Advance, plainTse.Advance);
}

// Every character of the code page comes from the named face or the declared fallback, in
// every style the title's fonts are asked in.
TEST(OutlineFont, NoGlyphOfTheCodePageComesFromAnUnrelatedFont) {
  struct Case {
    const char *Name;
    TFontStyles Style;
    const char *Family;
  };
  for (const Case &c : {Case{"Arial", {}, "Liberation Sans"}, Case{"Arial", {TFontStyle::fsBold}, "Liberation Sans"},
                        Case{"Comic Sans MS", {TFontStyle::fsBold, TFontStyle::fsItalic}, "Comic Neue"}}) {
    auto font = MakeFont(c.Name, c.Style);
    ASSERT_TRUE(font);
    for (int code = 0x20; code <= 0xFF; ++code) {
      const std::optional<TGlyphFace> face = font->Face(static_cast<unsigned char>(code));
      if (face && face->Family != c.Family) {
        EXPECT_EQ(face->Family, GlyphFallbackFamilies[0]) << c.Name << " code " << code;
      }
    }
  }
}

} // namespace

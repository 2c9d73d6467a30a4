/*
 * Lets a space text align itself and fit a width by wrapping the base geometry in one scale and
 * one translation. Both setters mark the structure changed so the geometry is emitted again.
 * TextWidth measures the text from the font's outlines and caches the width and the ink's middle,
 * keyed by font name, style and text.
 */
#include "animation/title_text.h"

#include "components/properties.h"
#include "fonts/outline_font.h"
#include "opengl/entry_points.h"

#include <algorithm>
#include <cmath>

void TTitleText::SetAlignment(TTitleTextAlignment alignment) {
  if (alignment == m_Alignment)
    return;
  m_Alignment = alignment;
  MarkStructureChanged();
}

void TTitleText::SetFitWidth(float width) {
  // The negated test also turns NaN into 0.
  if (!(width > 0))
    width = 0;
  if (width == m_FitWidth)
    return;
  m_FitWidth = width;
  MarkStructureChanged();
}

double TTitleText::TextWidth() {
  std::string key = Font().Name();
  // The NUL separators keep name, style bits and text from running into one another in the key.
  key += '\0';
  key += std::to_string(static_cast<unsigned>(Font().Style().Bits()));
  key += '\0';
  key += Text();
  if (key == m_MeasuredKey)
    return m_MeasuredWidth;
  m_MeasuredWidth = 0;
  double low = 0, high = 0;
  bool inked = false;
  // Without a font, width and middle stay 0 and the key is still stored, so measuring is not tried
  // again until the key changes.
  if (auto font = TOutlineFont::Create(Font().Name(), Font().Style()))
    for (unsigned char code : Text()) {
      const TGlyphOutline glyph = font->Glyph(code, 0.01);
      for (const TGlyphContour &contour : glyph.Contours)
        for (const TGlyphPoint &point : contour) {
          // The first point seeds low and high, and later points widen them over the ink of all
          // glyphs.
          low = inked ? std::min(low, point.Y) : point.Y;
          high = inked ? std::max(high, point.Y) : point.Y;
          inked = true;
        }
      m_MeasuredWidth += glyph.Advance;
    }
  // With no ink at all, low and high are both 0 and so is the middle.
  m_MeasuredMiddle = (low + high) / 2;
  m_MeasuredKey = std::move(key);
  return m_MeasuredWidth;
}

void TTitleText::PublishProperties(TPropertyPublisher &publisher) {
  TSpaceText::PublishProperties(publisher);
  publisher.Property("Alignment", this, &TTitleText::Alignment, &TTitleText::SetAlignment)
      .Default(TTitleTextAlignment::taLeftJustify);
  publisher.Property("FitWidth", this, &TTitleText::FitWidth, &TTitleText::SetFitWidth).Default(0.0f);
}

void TTitleText::EmitGeometry(TRenderContextInfo &rci) {
  // A left-aligned text with no fitting is drawn exactly as a space text.
  if (Text().empty() || (m_Alignment == TTitleTextAlignment::taLeftJustify && m_FitWidth == 0)) {
    TSpaceText::EmitGeometry(rci);
    return;
  }
  const double width = TextWidth();
  // FitWidth 8 with a width of 4 gives a scale of 2; a width of 0 leaves the scale at 1.
  const double scale = m_FitWidth > 0 && width > 0 ? m_FitWidth / width : 1.0;
  const double shift = m_Alignment == TTitleTextAlignment::taCenter         ? -width / 2
                       : m_Alignment == TTitleTextAlignment::taRightJustify ? -width
                                                                            : 0.0;
  GL.glPushMatrix();
  GL.glScaled(scale, scale, scale);
  // The translation applies before the scale, in em units. A centred width of 4 shifts by -2, and
  // scaled by 2 it spans -4 to 4, which is 8 units.
  GL.glTranslated(shift, m_Alignment == TTitleTextAlignment::taCenter ? -m_MeasuredMiddle : 0.0, 0);
  TSpaceText::EmitGeometry(rci);
  GL.glPopMatrix();
}

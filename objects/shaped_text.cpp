#include "objects/shaped_text.h"

#include "components/properties.h"
#include "objects/geometry_budget.h"
#include "objects/glyph_bevel.h"
#include "objects/shaped_glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Chords stay within a five-hundredth of an em of the curves: smooth at any size a title uses.
constexpr float GlyphDeviation = 1.0f / 512;

bool NotNegative(float value) { return value >= 0 && std::isfinite(value); }

} // namespace

TGLShapedText::TGLShapedText(TComponent *owner) : TGLStageObject(owner) {}

TGLShapedText::~TGLShapedText() { ReleaseHandlesOnDestruction(); }

void TGLShapedText::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TGLShapedText;
  publisher.Property("Text", this, &T::Text, &T::SetText);
  publisher.Property("FontFamily", this, &T::FontFamily, &T::SetFontFamily);
  publisher.Property("FontWeight", this, &T::FontWeight, &T::SetFontWeight).Default(400);
  publisher.Property("FontSlant", this, &T::FontSlant, &T::SetFontSlant).Default(TTextSlant::tsRoman);
  publisher.Property("Height", this, &T::Height, &T::SetHeight).Default(1.0f);
  publisher.Property("Extrusion", this, &T::Extrusion, &T::SetExtrusion).Default(0.0f);
  publisher.Property("Alignment", this, &T::Alignment, &T::SetAlignment).Default(TTextAlignment::taCenter);
  publisher.Property("LineSpacing", this, &T::LineSpacing, &T::SetLineSpacing).Default(1.0f);
  publisher.Property("LetterSpacing", this, &T::LetterSpacing, &T::SetLetterSpacing).Default(0.0f);
  publisher.Property("WrapWidth", this, &T::WrapWidth, &T::SetWrapWidth).Default(0.0f);
  publisher.Property("BevelDepth", this, &T::BevelDepth, &T::SetBevelDepth).Default(0.0f);
  publisher.Property("BevelSegments", this, &T::BevelSegments, &T::SetBevelSegments).Default(1);
}

void TGLShapedText::Changed() {
  m_GlyphsChanged = true;
  MarkStructureChanged();
}

#define TITLEFLY_SET(field, value)                                                                                     \
  do {                                                                                                                 \
    if ((field) == (value))                                                                                            \
      return;                                                                                                          \
    (field) = (value);                                                                                                 \
    Changed();                                                                                                         \
  } while (false)

void TGLShapedText::SetText(const std::string &value) { TITLEFLY_SET(m_Text, value); }
void TGLShapedText::SetFontFamily(const std::string &value) { TITLEFLY_SET(m_Face.Family, value); }
void TGLShapedText::SetFontWeight(std::int32_t value) { TITLEFLY_SET(m_Face.Weight, std::clamp(value, 1, 1000)); }
void TGLShapedText::SetFontSlant(TTextSlant value) { TITLEFLY_SET(m_Face.Slant, value); }
void TGLShapedText::SetHeight(float value) {
  if (NotNegative(value) && value > 0)
    TITLEFLY_SET(m_Height, value);
}
void TGLShapedText::SetExtrusion(float value) {
  if (NotNegative(value))
    TITLEFLY_SET(m_Extrusion, value);
}
void TGLShapedText::SetAlignment(TTextAlignment value) { TITLEFLY_SET(m_Alignment, value); }
void TGLShapedText::SetLineSpacing(float value) {
  if (NotNegative(value))
    TITLEFLY_SET(m_LineSpacing, value);
}
void TGLShapedText::SetLetterSpacing(float value) {
  if (std::isfinite(value))
    TITLEFLY_SET(m_LetterSpacing, value);
}
void TGLShapedText::SetWrapWidth(float value) {
  if (NotNegative(value))
    TITLEFLY_SET(m_WrapWidth, value);
}
void TGLShapedText::SetBevelDepth(float value) {
  if (NotNegative(value))
    TITLEFLY_SET(m_BevelDepth, value);
}
void TGLShapedText::SetBevelSegments(std::int32_t value) {
  TITLEFLY_SET(m_BevelSegments, std::clamp(value, 1, MaxBevelSegments));
}

#undef TITLEFLY_SET

void TGLShapedText::ReleaseGlyphs() {
  std::vector<GLuint> held;
  held.swap(m_Held);
  m_Lists.clear();
  for (GLuint list : held)
    SharedShapedGlyphCache().Release(list);
}

void TGLShapedText::ReleaseHandles(bool glContextLost) {
  ReleaseGlyphs();
  m_GlyphsChanged = true;
  TGLStageObject::ReleaseHandles(glContextLost);
}

void TGLShapedText::PrepareGlyphs() {
  if (!m_GlyphsChanged)
    return;
  m_GlyphsChanged = false;
  // The new glyphs are taken before the old ones are given back, so that glyphs both use stay.
  std::vector<GLuint> previous;
  previous.swap(m_Held);
  m_Lists.clear();

  TTextLayoutOptions options;
  options.Face = m_Face;
  options.Alignment = m_Alignment;
  options.LineSpacing = m_LineSpacing;
  options.LetterSpacing = m_LetterSpacing / m_Height;
  options.WrapWidth = m_WrapWidth / m_Height;
  options.MaxCharacters = static_cast<std::size_t>(MaxTextLength);
  TTextShaper &shaper = SharedTextShaper();
  m_Layout = m_Text.empty() ? TTextLayout{} : shaper.Layout(m_Text, options);
  for (const std::string &warning : m_Layout.Warnings)
    EngineWarning(Name() + ": " + warning);

  std::map<std::pair<int, std::uint32_t>, GLuint> lists;
  for (const TPlacedGlyph &glyph : m_Layout.Glyphs) {
    auto [found, added] = lists.try_emplace({glyph.Face, glyph.Glyph}, 0);
    if (added) {
      TShapedGlyphKey key;
      key.Face = glyph.Face;
      key.Glyph = glyph.Glyph;
      key.Scale = static_cast<float>(m_Layout.EmSize * m_Height);
      key.Deviation = GlyphDeviation;
      key.Extrusion = m_Extrusion;
      key.BevelDepth = m_Extrusion > 0 ? m_BevelDepth : 0;
      key.BevelSegments = key.BevelDepth > 0 ? m_BevelSegments : 1;
      found->second = SharedShapedGlyphCache().Acquire(key);
      if (found->second != 0)
        m_Held.push_back(found->second);
    }
    m_Lists.push_back(found->second);
  }
  for (GLuint list : previous)
    SharedShapedGlyphCache().Release(list);
}

void TGLShapedText::EnterTransform(TRenderContextInfo &rci) {
  PrepareGlyphs();
  TGLStageObject::EnterTransform(rci);
}

void TGLShapedText::DrawContents(TRenderContextInfo &rci) {
  PrepareGlyphs();
  TGLStageObject::DrawContents(rci);
}

void TGLShapedText::EmitGeometry(TRenderContextInfo &) {
  if (m_Lists.empty())
    return;
  Material().Texture().EnableTexGen();
  GL.glPushMatrix();
  // Each glyph is placed by the step from the one before.
  double x = 0, y = 0;
  for (std::size_t i = 0; i < m_Lists.size(); ++i) {
    if (m_Lists[i] == 0)
      continue;
    const double gx = m_Layout.Glyphs[i].X * m_Height, gy = m_Layout.Glyphs[i].Y * m_Height;
    GL.glTranslatef(static_cast<float>(gx - x), static_cast<float>(gy - y), 0);
    x = gx;
    y = gy;
    GL.glCallList(m_Lists[i]);
  }
  GL.glPopMatrix();
  Material().Texture().DisableTexGen();
}

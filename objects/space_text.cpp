/*
 * Draws a text node as calls into a shared block of glyph display lists, acquired lazily. Setters
 * that change the glyphs' key set m_GlyphsChanged and mark the structure changed. The next
 * EnterTransform or DrawContents then runs PrepareGlyphs, which returns the old block to the font
 * manager and acquires a new one. This happens before EmitGeometry compiles the node's own list,
 * which offsets the text's bytes into that block.
 */
#include "objects/space_text.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "objects/font_manager.h"
#include "objects/geometry_budget.h"
#include "opengl/entry_points.h"
#include "platform/exception.h"

// Any range other than the two listed falls through to 0..255; stcrNumbers, for instance, gives
// 48..57, ten codes.
void CharacterRangeCodes(TSpaceTextCharRange range, std::int32_t &first, std::int32_t &last) {
  switch (range) {
  case TSpaceTextCharRange::stcrAlphaNum:
    first = 32;
    last = 127;
    return;
  case TSpaceTextCharRange::stcrNumbers:
    first = 48;
    last = 57;
    return;
  case TSpaceTextCharRange::stcrAll: break;
  }
  first = 0;
  last = 255;
}

TSpaceText::TSpaceText(TComponent *owner) : TGLStageObject(owner) {
  m_Font.SetName("Arial");
  m_Font.OnChange = [this](TPersistent *) { FontChanged(); };
}

TSpaceText::~TSpaceText() {
  // The callback captures this, so it is cleared before the object goes away.
  m_Font.OnChange = nullptr;
  ReleaseHandlesOnDestruction();
}

void TSpaceText::PublishProperties(TPropertyPublisher &publisher) {
  TGLStageObject::PublishProperties(publisher);
  using T = TSpaceText;
  publisher.Property("Extrusion", this, &T::Extrusion, &T::SetExtrusion).Default(0.0f);
  publisher.Object("Font", m_Font);
  publisher.Property("Text", this, &T::Text, &T::SetText);
  publisher.Property("AllowedDeviation", this, &T::AllowedDeviation, &T::SetAllowedDeviation).Default(0.0f);
  publisher.Property("CharacterRange", this, &T::CharacterRange, &T::SetCharacterRange)
      .Default(TSpaceTextCharRange::stcrAll);
}

void TSpaceText::FontChanged() {
  m_GlyphsChanged = true;
  MarkStructureChanged();
}

void TSpaceText::SetExtrusion(float value) {
  Assert(value >= 0, "Extrusion must be >=0", "GLObjects", __LINE__);
  StoreAndReport(m_Extrusion, value, [this] { FontChanged(); });
}

void TSpaceText::SetFont(const TFont &font) {
  m_Font.Assign(&font);
  FontChanged();
}

void TSpaceText::SetText(const std::string &text) {
  // The text only picks lists within the held block, so a new text needs a new node list but not
  // new glyphs.
  StoreAndReport(m_Text, text, [this] { MarkStructureChanged(); });
}

void TSpaceText::SetAllowedDeviation(float value) {
  StoreAndReport(m_AllowedDeviation, value, [this] { FontChanged(); });
}

void TSpaceText::SetCharacterRange(TSpaceTextCharRange range) {
  StoreAndReport(m_CharacterRange, range, [this] { FontChanged(); });
}

void TSpaceText::ReleaseGlyphs() {
  // The reference is given back exactly once: the base is forgotten first.
  const std::int32_t base = m_ListBase;
  m_ListBase = 0;
  SharedFontManager().ReleaseGlyphLists(base);
}

void TSpaceText::ReleaseHandles(bool glContextLost) {
  ReleaseGlyphs();
  // The released block must be acquired again even if nothing else changed, so the flag is set.
  m_GlyphsChanged = true;
  TGLStageObject::ReleaseHandles(glContextLost);
}

void TSpaceText::PrepareGlyphs() {
  // With empty text nothing is acquired, and the flag stays set until the text is non-empty.
  if (m_GlyphsChanged && !m_Text.empty()) {
    ReleaseGlyphs();
    std::int32_t first = 0, last = 0;
    CharacterRangeCodes(m_CharacterRange, first, last);
    m_ListBase = SharedFontManager().AcquireGlyphLists(m_Font.Name(), m_Font.Style(), m_Extrusion, m_AllowedDeviation,
                                                       first, last);
    m_GlyphsChanged = false;
  }
}

void TSpaceText::EnterTransform(TRenderContextInfo &rci) {
  PrepareGlyphs();
  TGLStageObject::EnterTransform(rci);
}

void TSpaceText::DrawContents(TRenderContextInfo &rci) {
  PrepareGlyphs();
  TGLStageObject::DrawContents(rci);
}

void TSpaceText::EmitGeometry(TRenderContextInfo &) {
  if (m_Text.empty())
    return;
  Material().Texture().EnableTexGen();
  GL.glPushAttrib(GL_POLYGON_BIT);
  std::int32_t first = 0, last = 0;
  CharacterRangeCodes(m_CharacterRange, first, last);
  // The list base is shifted down by the range's first code so each byte lands on its own glyph:
  // with block 1000 and stcrNumbers, '5' (53) calls list 1000 − 48 + 53 = 1005.
  GL.glListBase(static_cast<GLuint>(m_ListBase - first));
  std::string drawn = m_Text;
  // Longer texts are cut to MaxTextLength, with a warning through m_BudgetCut.
  if (drawn.size() > static_cast<std::size_t>(MaxTextLength)) {
    m_BudgetCut.Warn(Name() + ": a text of " + std::to_string(drawn.size()) +
                     " characters is past the geometry budget of " + std::to_string(MaxTextLength) +
                     "; the rest is not drawn");
    drawn.resize(static_cast<std::size_t>(MaxTextLength));
  }
  // A code below the range would name a list before the font's block, another font's glyph
  // or any other node's list: such codes draw nothing, as codes above the range do.
  std::erase_if(drawn, [first](char code) { return static_cast<unsigned char>(code) < first; });
  GL.glCallLists(static_cast<GLsizei>(drawn.size()), GL_UNSIGNED_BYTE, drawn.data());
  GL.glPopAttrib();
  Material().Texture().DisableTexGen();
}

// Extruded text: a line of Windows-1251 text drawn as solid glyphs, whose display lists come
// from the shared font manager (one block per font key, however many texts use it).
//
// The text owns its font description; it holds one reference to a font entry while it draws
// with it, released when its handles are released or its font changes, and takes a new one
// at its next draw. Its own display list is a single call-lists command over its bytes.
#pragma once

#include "fonts/font.h"
#include "geometry/engine_warnings.h"
#include "scene/stage_object.h"

#include <cstdint>
#include <string>

enum class TSpaceTextCharRange : std::uint8_t { stcrAlphaNum, stcrNumbers, stcrAll };
constexpr auto EnumNames(TSpaceTextCharRange) { return MakeEnumNames("stcrAlphaNum", "stcrNumbers", "stcrAll"); }

class TSpaceText : public TGLStageObject {
public:
  explicit TSpaceText(TComponent *owner);
  ~TSpaceText() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  // Releases this text's glyph reference and its own list; the glyphs are acquired again at
  // the next draw.
  void ReleaseHandles(bool glContextLost) override;
  void EmitGeometry(TRenderContextInfo &rci) override;
  // Acquires the glyphs when the font changed, before the node's list is compiled (a list
  // cannot be made while another is being compiled).
  void EnterTransform(TRenderContextInfo &rci) override;
  // The same for a proxy, which draws a master's contents without its transform.
  void DrawContents(TRenderContextInfo &rci) override;

  float Extrusion() const { return m_Extrusion; }
  // Fails the assertion "Extrusion must be >=0" for a negative value, which is not stored.
  void SetExtrusion(float value);
  TFont &Font() { return m_Font; }
  const TFont &Font() const { return m_Font; }
  void SetFont(const TFont &font);
  const std::string &Text() const { return m_Text; }
  void SetText(const std::string &text);
  float AllowedDeviation() const { return m_AllowedDeviation; }
  void SetAllowedDeviation(float value);
  TSpaceTextCharRange CharacterRange() const { return m_CharacterRange; }
  void SetCharacterRange(TSpaceTextCharRange range);

  // The first display list of the glyphs in use; 0 while none is held.
  std::int32_t ListBase() const { return m_ListBase; }

private:
  void FontChanged();
  void PrepareGlyphs();
  void ReleaseGlyphs();

  TFont m_Font;
  std::string m_Text;
  float m_Extrusion = 0;
  float m_AllowedDeviation = 0;
  TSpaceTextCharRange m_CharacterRange = TSpaceTextCharRange::stcrAll;
  std::int32_t m_ListBase = 0;
  bool m_GlyphsChanged = true;
  TWarnOnce m_BudgetCut;
};

// The first and last byte code of a range.
void CharacterRangeCodes(TSpaceTextCharRange range, std::int32_t &first, std::int32_t &last);

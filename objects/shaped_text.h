// TGLShapedText: extruded text in any language, for descriptions and title files. Its Text is
// UTF-8, shaped and ordered by fonts/text_shaper.h in several lines; each glyph is a solid from
// the shared glyph meshes (objects/shaped_glyph_cache.h), optionally bevelled.
//
// Sizes are scene units: Height is the height of one line (the first face's ascender to
// descender plus line gap), Extrusion the depth, LetterSpacing what every cluster gains,
// WrapWidth the width lines are wrapped at (0: only explicit line breaks), BevelDepth the
// width and depth of the bevel (0: none). LineSpacing is in lines. The text is centred on its
// origin across, with the first line's baseline at y = 0 and the front face at z = 0.
//
// The layout is made and the glyph meshes are taken before the node's list is compiled (a list
// cannot be made while another is being compiled), when a property changed; problems with the
// text (invalid UTF-8, past the budget, an unknown family, characters no face has) are reported
// then through the engine's warnings, one line each.
//
// A title's glyph tracks move, scale, colour and fade single glyphs and lines
// (geometry/glyph_states.h). While any glyph is away from rest the text is drawn glyph by glyph
// with those states instead of from its list; the meshes stay the shared ones.
#pragma once

#include "fonts/text_shaper.h"
#include "geometry/engine_warnings.h"
#include "geometry/glyph_states.h"
#include "opengl/entry_points.h"
#include "scene/stage_object.h"

#include <cstdint>
#include <string>
#include <vector>

class TGLShapedText : public TGLStageObject, public TAnimatedGlyphs {
public:
  explicit TGLShapedText(TComponent *owner);
  ~TGLShapedText() override;

  void PublishProperties(TPropertyPublisher &publisher) override;
  void ReleaseHandles(bool glContextLost) override;
  void EmitGeometry(TRenderContextInfo &rci) override;
  void EnterTransform(TRenderContextInfo &rci) override;
  void DrawContents(TRenderContextInfo &rci) override;

  const std::string &Text() const { return m_Text; }
  void SetText(const std::string &value);
  const std::string &FontFamily() const { return m_Face.Family; }
  void SetFontFamily(const std::string &value);
  // CSS scale: 400 regular, 700 bold; kept within 1 .. 1000.
  std::int32_t FontWeight() const { return m_Face.Weight; }
  void SetFontWeight(std::int32_t value);
  TTextSlant FontSlant() const { return m_Face.Slant; }
  void SetFontSlant(TTextSlant value);
  // Values below zero (or not numbers) are not stored; Height must be above zero.
  float Height() const { return m_Height; }
  void SetHeight(float value);
  float Extrusion() const { return m_Extrusion; }
  void SetExtrusion(float value);
  TTextAlignment Alignment() const { return m_Alignment; }
  void SetAlignment(TTextAlignment value);
  float LineSpacing() const { return m_LineSpacing; }
  void SetLineSpacing(float value);
  float LetterSpacing() const { return m_LetterSpacing; }
  void SetLetterSpacing(float value);
  float WrapWidth() const { return m_WrapWidth; }
  void SetWrapWidth(float value);
  float BevelDepth() const { return m_BevelDepth; }
  void SetBevelDepth(float value);
  // 1: a chamfer; more: a rounded edge; kept within 1 .. 16.
  std::int32_t BevelSegments() const { return m_BevelSegments; }
  void SetBevelSegments(std::int32_t value);

  // The layout of the last preparation (empty before the first draw).
  const TTextLayout &Layout() const { return m_Layout; }
  // Distinct glyph meshes held.
  std::size_t GlyphMeshCount() const { return m_Held.size(); }

  std::size_t AnimatedCount(TGlyphUnit unit) override;
  void BeginGlyphStates() override;
  std::span<TGlyphState> GlyphStates(TGlyphUnit unit) override;
  void EndGlyphStates() override;
  // The layout's index of the glyph that is number logical in reading order.
  std::size_t LayoutIndex(std::size_t logical) const { return m_Order[logical]; }

private:
  void Changed();
  void PrepareLayout();
  void PrepareGlyphs();
  void ReleaseGlyphs();
  void EmitAnimatedGlyphs(TRenderContextInfo &rci);

  std::string m_Text;
  TTextFaceRequest m_Face{"DejaVu Sans"};
  float m_Height = 1;
  float m_Extrusion = 0;
  TTextAlignment m_Alignment = TTextAlignment::taCenter;
  float m_LineSpacing = 1;
  float m_LetterSpacing = 0;
  float m_WrapWidth = 0;
  float m_BevelDepth = 0;
  std::int32_t m_BevelSegments = 1;

  bool m_LayoutChanged = true;
  bool m_GlyphsChanged = true;
  TTextLayout m_Layout;
  // Layout indices in logical order, and the line of each layout glyph.
  std::vector<std::size_t> m_Order;
  std::vector<std::size_t> m_LineOf;
  // The list of each placed glyph (0: nothing to draw), and the lists held, one reference each.
  std::vector<GLuint> m_Lists;
  std::vector<GLuint> m_Held;
  // Ink boxes (min x, min y, max x, max y; scene units): of each glyph about its origin, and of
  // each line as placed.
  std::vector<TVector4> m_GlyphBoxes;
  std::vector<TVector4> m_LineBoxes;

  // Glyph states in logical order, line states, and last frame's, to see a change.
  std::vector<TGlyphState> m_GlyphStates, m_LineStates;
  std::vector<TGlyphState> m_ShownGlyphStates, m_ShownLineStates;
  bool m_StatesActive = false;
};

/*
 * Turns the text properties into a shaped layout, takes one shared glyph mesh per distinct glyph,
 * and draws them either from the node's compiled list or glyph by glyph under animation states.
 * The setters call Changed, which raises both dirty flags. PrepareGlyphs runs PrepareLayout, then
 * refreshes the held meshes and ink boxes; EnterTransform calls it before the list is compiled.
 * States are filled between BeginGlyphStates and EndGlyphStates, and EndGlyphStates decides
 * whether DrawContents bypasses the list.
 */
#include "objects/shaped_text.h"

#include "components/properties.h"
#include "components/store_and_report.h"
#include "geometry/gl_state_cache.h"
#include "objects/geometry_budget.h"
#include "objects/glyph_bevel.h"
#include "objects/shaped_glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Chords stay within a five-hundredth of an em of the curves: smooth at any size a title uses.
constexpr float GlyphDeviation = 1.0f / 512;

// False for NaN and infinities as well as for negatives. Setters use it to refuse a value rather
// than clamp it.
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

// Both flags are raised because scale, extrusion and bevel are part of each mesh key, so a new
// layout or a new size needs new meshes.
void TGLShapedText::Changed() {
  m_LayoutChanged = true;
  m_GlyphsChanged = true;
  MarkStructureChanged();
}

void TGLShapedText::SetText(const std::string &value) {
  StoreAndReport(m_Text, value, [this] { Changed(); });
}
void TGLShapedText::SetFontFamily(const std::string &value) {
  StoreAndReport(m_Face.Family, value, [this] { Changed(); });
}
void TGLShapedText::SetFontWeight(std::int32_t value) {
  StoreAndReport(m_Face.Weight, std::clamp(value, 1, 1000), [this] { Changed(); });
}
void TGLShapedText::SetFontSlant(TTextSlant value) {
  StoreAndReport(m_Face.Slant, value, [this] { Changed(); });
}
void TGLShapedText::SetHeight(float value) {
  // Zero is refused as well, since PrepareLayout divides LetterSpacing and WrapWidth by Height.
  if (NotNegative(value) && value > 0)
    StoreAndReport(m_Height, value, [this] { Changed(); });
}
void TGLShapedText::SetExtrusion(float value) {
  if (NotNegative(value))
    StoreAndReport(m_Extrusion, value, [this] { Changed(); });
}
void TGLShapedText::SetAlignment(TTextAlignment value) {
  StoreAndReport(m_Alignment, value, [this] { Changed(); });
}
void TGLShapedText::SetLineSpacing(float value) {
  if (NotNegative(value))
    StoreAndReport(m_LineSpacing, value, [this] { Changed(); });
}
void TGLShapedText::SetLetterSpacing(float value) {
  // Negative values are accepted here and tighten the text; only NaN and infinities are refused.
  if (std::isfinite(value))
    StoreAndReport(m_LetterSpacing, value, [this] { Changed(); });
}
void TGLShapedText::SetWrapWidth(float value) {
  if (NotNegative(value))
    StoreAndReport(m_WrapWidth, value, [this] { Changed(); });
}
void TGLShapedText::SetBevelDepth(float value) {
  if (NotNegative(value))
    StoreAndReport(m_BevelDepth, value, [this] { Changed(); });
}
void TGLShapedText::SetBevelSegments(std::int32_t value) {
  StoreAndReport(m_BevelSegments, std::clamp(value, 1, MaxBevelSegments), [this] { Changed(); });
}

void TGLShapedText::ReleaseGlyphs() {
  std::vector<GLuint> held;
  // m_Held is emptied before any release, so it never lists a reference that was already given
  // back.
  held.swap(m_Held);
  m_Lists.clear();
  for (GLuint list : held)
    SharedShapedGlyphCache().Release(list);
}

void TGLShapedText::ReleaseHandles(bool glContextLost) {
  ReleaseGlyphs();
  // Raising the flag makes the next PrepareGlyphs acquire the meshes again, since none are held
  // now.
  m_GlyphsChanged = true;
  TGLStageObject::ReleaseHandles(glContextLost);
}

void TGLShapedText::PrepareLayout() {
  if (!m_LayoutChanged)
    return;
  m_LayoutChanged = false;
  m_GlyphsChanged = true;
  TTextLayoutOptions options;
  options.Face = m_Face;
  options.Alignment = m_Alignment;
  options.LineSpacing = m_LineSpacing;
  // Layout positions are in units of Height; they are multiplied by m_Height when drawn.
  // Scene-unit sizes are therefore divided by Height here: a WrapWidth of 6 at Height 2 wraps at
  // 3, and a glyph at X 3 is drawn at 6.
  options.LetterSpacing = m_LetterSpacing / m_Height;
  options.WrapWidth = m_WrapWidth / m_Height;
  options.MaxCharacters = static_cast<std::size_t>(MaxTextLength);
  TTextShaper &shaper = SharedTextShaper();
  // Empty text skips the shaper and gives an empty layout with no warnings.
  m_Layout = m_Text.empty() ? TTextLayout{} : shaper.Layout(m_Text, options);
  for (const std::string &warning : m_Layout.Warnings)
    EngineWarning(Name() + ": " + warning);

  m_LineOf.assign(m_Layout.Glyphs.size(), 0);
  for (const TShapedRun &run : m_Layout.Runs)
    std::fill_n(m_LineOf.begin() + static_cast<std::ptrdiff_t>(run.FirstGlyph), run.GlyphCount, run.Line);
  // Reading order: by the character each glyph's cluster starts at; the glyphs of one cluster
  // (a base and its marks) keep their order.
  m_Order.resize(m_Layout.Glyphs.size());
  for (std::size_t i = 0; i < m_Order.size(); ++i)
    m_Order[i] = i;
  // stable_sort keeps glyphs with equal Character values in layout order. For example, Characters
  // 5, 0, 5, 2 at indices 0 to 3 give the order 1, 3, 0, 2.
  std::stable_sort(m_Order.begin(), m_Order.end(), [this](std::size_t a, std::size_t b) {
    return m_Layout.Glyphs[a].Character < m_Layout.Glyphs[b].Character;
  });
}

void TGLShapedText::PrepareGlyphs() {
  PrepareLayout();
  if (!m_GlyphsChanged)
    return;
  m_GlyphsChanged = false;
  // The new glyphs are taken before the old ones are given back, so that glyphs both use stay.
  std::vector<GLuint> previous;
  previous.swap(m_Held);
  m_Lists.clear();

  // Meshes are keyed within this text by face and glyph alone, since the other key fields are the
  // same for the whole text. Each distinct pair is acquired once.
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
      // A bevel applies only to extruded text. Without a bevel, BevelSegments is pinned to 1, so
      // texts that differ only in an unused segment count share meshes.
      key.BevelDepth = m_Extrusion > 0 ? m_BevelDepth : 0;
      key.BevelSegments = key.BevelDepth > 0 ? m_BevelSegments : 1;
      found->second = SharedShapedGlyphCache().Acquire(key);
      // A failed Acquire leaves 0 in m_Lists, which both draw paths skip, and nothing is held for
      // it.
      if (found->second != 0)
        m_Held.push_back(found->second);
    }
    m_Lists.push_back(found->second);
  }
  // A glyph used by both the old and the new layout goes from 1 reference to 2, then back to 1,
  // never to 0, so its list survives.
  for (GLuint list : previous)
    SharedShapedGlyphCache().Release(list);

  m_GlyphBoxes.resize(m_Lists.size());
  m_LineBoxes.assign(m_Layout.LineCount, TVector4{0, 0, 0, 0});
  std::vector<bool> lineInked(m_Layout.LineCount, false);
  for (std::size_t i = 0; i < m_Lists.size(); ++i) {
    const TVector4 box = SharedShapedGlyphCache().InkBox(m_Lists[i]);
    m_GlyphBoxes[i] = box;
    // A glyph whose box has no width, such as the all-zero box of an empty solid, is left out of
    // its line's box.
    if (box[2] <= box[0])
      continue;
    const float x = static_cast<float>(m_Layout.Glyphs[i].X * m_Height);
    const float y = static_cast<float>(m_Layout.Glyphs[i].Y * m_Height);
    TVector4 &line = m_LineBoxes[m_LineOf[i]];
    const TVector4 placed{box[0] + x, box[1] + y, box[2] + x, box[3] + y};
    // The first inked glyph of a line sets the box, and later ones widen it.
    line = lineInked[m_LineOf[i]] ? TVector4{std::min(line[0], placed[0]), std::min(line[1], placed[1]),
                                             std::max(line[2], placed[2]), std::max(line[3], placed[3])}
                                  : placed;
    lineInked[m_LineOf[i]] = true;
  }
}

std::size_t TGLShapedText::AnimatedCount(TGlyphUnit unit) {
  PrepareLayout();
  // Only the layout is prepared, not the meshes, so the counts are right before the first draw.
  return unit == TGlyphUnit::guGlyph ? m_Layout.Glyphs.size() : m_Layout.LineCount;
}

void TGLShapedText::BeginGlyphStates() {
  PrepareLayout();
  m_GlyphStates.assign(m_Layout.Glyphs.size(), TGlyphState{});
  m_LineStates.assign(m_Layout.LineCount, TGlyphState{});
}

std::span<TGlyphState> TGLShapedText::GlyphStates(TGlyphUnit unit) {
  return unit == TGlyphUnit::guGlyph ? std::span<TGlyphState>(m_GlyphStates) : std::span<TGlyphState>(m_LineStates);
}

void TGLShapedText::EndGlyphStates() {
  auto atRest = [](const std::vector<TGlyphState> &states) {
    return std::all_of(states.begin(), states.end(), [](const TGlyphState &s) { return s == TGlyphState{}; });
  };
  // m_StatesActive is recomputed even when the states match last frame's, since it alone chooses
  // the draw path in DrawContents.
  m_StatesActive = !atRest(m_GlyphStates) || !atRest(m_LineStates);
  if (m_GlyphStates == m_ShownGlyphStates && m_LineStates == m_ShownLineStates)
    return;
  m_ShownGlyphStates = m_GlyphStates;
  m_ShownLineStates = m_LineStates;
  // Drawn from the shared meshes with the new states: a repaint, no new list.
  SignalChange(this);
}

void TGLShapedText::EnterTransform(TRenderContextInfo &rci) {
  PrepareGlyphs();
  TGLStageObject::EnterTransform(rci);
}

void TGLShapedText::DrawContents(TRenderContextInfo &rci) {
  PrepareGlyphs();
  if (!m_StatesActive) {
    TGLStageObject::DrawContents(rci);
    return;
  }
  // Kept current (at rest) for when every glyph has come back to rest.
  ListHandle(rci);
  EmitAnimatedGlyphs(rci);
  if (ChildCount() > 0)
    DrawChildren(0, ChildCount() - 1, rci);
}

void TGLShapedText::EmitAnimatedGlyphs(TRenderContextInfo &rci) {
  if (m_Lists.empty())
    return;
  // The material's diffuse colour, as it was sent, is what a glyph without a colour of its own
  // takes (with its opacity), and what is sent again at the end, so the shadows stay true.
  GLfloat front[4], back[4];
  GL.glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
  GL.glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
  const TVector4 material{front[0], front[1], front[2], front[3]};
  // Blending is switched on only when a translucent colour appears. At the end it is switched off
  // only if it was off on entry.
  const bool blended = rci.RenderStates.Contains(TRenderState::rsBlend);
  bool blending = blended, tinted = false;
  TVector4 sent = material;
  const TGlyphState rest;
  Material().Texture().EnableTexGen();
  for (std::size_t logical = 0; logical < m_Order.size(); ++logical) {
    const std::size_t i = m_Order[logical];
    if (m_Lists[i] == 0)
      continue;
    const std::size_t lineIndex = m_LineOf[i];
    // Glyph states are indexed in reading order and line states by line. A state array shorter
    // than the layout falls back to rest.
    const TGlyphState &glyph = logical < m_GlyphStates.size() ? m_GlyphStates[logical] : rest;
    const TGlyphState &line = lineIndex < m_LineStates.size() ? m_LineStates[lineIndex] : rest;
    // The two opacities multiply after clamping: 0.5 on the glyph and 0.6 on its line draw at 0.3,
    // and at 0 the glyph is skipped.
    const float opacity = std::clamp(glyph.Opacity, 0.0f, 1.0f) * std::clamp(line.Opacity, 0.0f, 1.0f);
    if (!(opacity > 0))
      continue;
    TVector4 color = glyph.HasColor ? glyph.Color : line.HasColor ? line.Color : material;
    color[3] *= opacity;
    // The diffuse colour is sent only when it differs from the last one sent, so a run of glyphs
    // in one colour sends it once.
    if (color != sent) {
      GL.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color.data());
      sent = color;
      tinted = true;
    }
    if (color[3] < 1 && !blending) {
      EnableStateCached(rci.RenderStates, TRenderState::rsBlend);
      GL.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      blending = true;
    }
    GL.glPushMatrix();
    // A line away from rest is scaled about the centre of its ink box, then moved by its offset. A
    // line at rest adds no transform.
    if (line != rest) {
      const TVector4 &box = m_LineBoxes[lineIndex];
      const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
      GL.glTranslatef(line.Offset[0] + cx, line.Offset[1] + cy, line.Offset[2]);
      GL.glScalef(line.Scale[0], line.Scale[1], line.Scale[2]);
      GL.glTranslatef(-cx, -cy, 0);
    }
    const TVector4 &box = m_GlyphBoxes[i];
    // Inside the line's transform, the glyph is scaled about the centre of its own ink box, then
    // placed at its layout position plus its offset.
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    GL.glTranslatef(static_cast<float>(m_Layout.Glyphs[i].X * m_Height) + glyph.Offset[0] + cx,
                    static_cast<float>(m_Layout.Glyphs[i].Y * m_Height) + glyph.Offset[1] + cy, glyph.Offset[2]);
    GL.glScalef(glyph.Scale[0], glyph.Scale[1], glyph.Scale[2]);
    GL.glTranslatef(-cx, -cy, 0);
    GL.glCallList(m_Lists[i]);
    GL.glPopMatrix();
  }
  Material().Texture().DisableTexGen();
  if (tinted) {
    GL.glMaterialfv(GL_FRONT, GL_DIFFUSE, front);
    GL.glMaterialfv(GL_BACK, GL_DIFFUSE, back);
  }
  if (blending && !blended)
    DisableStateCached(rci.RenderStates, TRenderState::rsBlend);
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
    // Translations add up within one push, so glyphs at x 0, 0.6 and 1.1 step by 0, 0.6 and 0.5. A
    // skipped glyph does not move the base point.
    GL.glTranslatef(static_cast<float>(gx - x), static_cast<float>(gy - y), 0);
    x = gx;
    y = gy;
    GL.glCallList(m_Lists[i]);
  }
  GL.glPopMatrix();
  Material().Texture().DisableTexGen();
}

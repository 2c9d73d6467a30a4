// The per-glyph state of a text drawn glyph by glyph (TGLShapedText): an offset, a scale, a
// colour and an opacity for each glyph and each line, which a title's glyph tracks set every
// frame and the text applies when it draws, over glyph meshes that stay shared and unchanged.
//
// Glyphs are numbered in logical order, the order they are read in (for right-to-left text,
// from the right), spaces included; lines from the first. Neither animation nor the text need
// to know each other: the animation finds a text's glyphs through this interface alone.
#pragma once

#include "geometry/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class TGlyphUnit : std::uint8_t { guGlyph, guLine };

struct TGlyphState {
  // Scene units in the text's frame, added to where the layout puts the glyph or line.
  TVector3 Offset{0, 0, 0};
  // About the centre of the glyph's (or the line's) ink.
  TVector3 Scale{1, 1, 1};
  // Replaces the material's diffuse colour when HasColor; a glyph's own colour wins over its
  // line's.
  TVector4 Color{1, 1, 1, 1};
  bool HasColor = false;
  // Multiplies the diffuse alpha; at 0 the glyph is not drawn.
  float Opacity = 1;

  bool operator==(const TGlyphState &) const = default;
};

class TAnimatedGlyphs {
public:
  // The glyphs or lines of the current text, laid out when the text changed (no OpenGL).
  virtual std::size_t AnimatedCount(TGlyphUnit unit) = 0;
  // One frame's states: Begin puts every glyph and line at rest, the animation writes them
  // through GlyphStates, End shows them (a repaint only when they differ from the last frame's).
  virtual void BeginGlyphStates() = 0;
  virtual std::span<TGlyphState> GlyphStates(TGlyphUnit unit) = 0;
  virtual void EndGlyphStates() = 0;

protected:
  ~TAnimatedGlyphs() = default;
};

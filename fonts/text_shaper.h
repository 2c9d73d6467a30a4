// Shaped Unicode text: UTF-8 laid out in lines of positioned glyphs, ready to be drawn.
//
// A text is cut into paragraphs at line breaks; FriBidi resolves each paragraph's embedding
// levels (its direction follows its first strong character), lines are wrapped at Unicode
// line-break opportunities (libunibreak) when a width is given, and each line is cut into runs
// of one level, one script and one face. The face of a run is the first of the named family,
// the script's declared fallback families and DejaVu Sans that has every character of the
// run; a run no single face covers is split where the covering face changes (marks stay
// with their base). HarfBuzz shapes each run on the face's own file, and the runs of a line
// are put in visual order.
//
// Coordinates are em units of the text: one unit is the height of a line of the text's first
// face (ascender to descender plus line gap), so that all faces are drawn at one size. The
// first line's baseline is y = 0, later lines go down; the widest line spans x in
// [-width / 2, width / 2] (or the wrap width, when larger), and each line sits in that span
// at its alignment.
//
// The shaper keeps every face it opened, each with a stable number, for the life of the
// process; it is single-threaded.
#pragma once

#include "fonts/face_fallback.h"
#include "fonts/glyph_outline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TTextAlignment : std::uint8_t { taStart, taCenter, taEnd };
constexpr auto EnumNames(TTextAlignment) { return MakeEnumNames("taStart", "taCenter", "taEnd"); }

struct TTextLayoutOptions {
  TTextFaceRequest Face{"DejaVu Sans"};
  // Start follows each paragraph's direction: left for left-to-right, right for right-to-left.
  TTextAlignment Alignment = TTextAlignment::taStart;
  // Distance between baselines, in line heights.
  double LineSpacing = 1;
  // Added after every cluster, in line heights; not inside runs of a joining script (Arabic),
  // whose letters would come apart.
  double LetterSpacing = 0;
  // Lines longer than this are wrapped, in line heights; 0: only explicit breaks.
  double WrapWidth = 0;
  // Characters laid out; the rest is cut with a warning.
  std::size_t MaxCharacters = std::size_t(1) << 16;
};

// One glyph placed: the face's number, HarfBuzz's glyph id, the glyph origin, and the index of
// the first character of its cluster among the characters laid out (line breaks included), which
// gives the glyphs' logical order.
struct TPlacedGlyph {
  int Face = 0;
  std::uint32_t Glyph = 0;
  double X = 0;
  double Y = 0;
  std::size_t Character = 0;
};

// One shaped run, glyphs in visual order. Advances and offsets in the face's design units, as
// HarfBuzz gives them at a scale of one unit per design unit.
struct TShapedRun {
  int Face = 0;
  bool RightToLeft = false;
  // ISO 15924 tag, HarfBuzz's script value.
  std::uint32_t Script = 0;
  // The run's characters, UTF-8, in logical order.
  std::string Text;
  std::size_t Line = 0;
  // Its glyphs: [FirstGlyph, FirstGlyph + GlyphCount) of TTextLayout::Glyphs.
  std::size_t FirstGlyph = 0;
  std::size_t GlyphCount = 0;
  std::vector<std::int32_t> XAdvance, XOffset, YOffset;
};

struct TFaceInfo {
  TFaceMatch Match;
  int UnitsPerEm = 0;
  // The height of one line, design units.
  double LineHeight = 0;
};

struct TTextLayout {
  std::vector<TPlacedGlyph> Glyphs;
  // Runs in visual order, line by line.
  std::vector<TShapedRun> Runs;
  std::size_t LineCount = 0;
  double Width = 0;
  // The size of one em of every face, in layout units.
  double EmSize = 1;
  // One line each, for the text's owner to report: invalid UTF-8, a cut past the budget, an
  // unknown family, characters no face has.
  std::vector<std::string> Warnings;
};

class TTextShaper {
public:
  TTextShaper();
  ~TTextShaper();
  TTextShaper(const TTextShaper &) = delete;
  TTextShaper &operator=(const TTextShaper &) = delete;

  TTextLayout Layout(std::string_view utf8, const TTextLayoutOptions &options);

  const TFaceInfo &Face(int face) const;
  // The outline of a glyph of a face, in the face's em units (a layout's units once scaled by
  // its EmSize), with the synthetic bold or slant the face needs. deviation as for
  // TOutlineFont::Glyph, in em units. Glyph 0 is the face's .notdef box; a glyph id the face
  // does not have gives an empty outline.
  TGlyphOutline GlyphOutline(int face, std::uint32_t glyph, double deviation);

private:
  struct TImpl;
  std::unique_ptr<TImpl> m_Impl;
};

// The process-wide shaper, made on first use.
TTextShaper &SharedTextShaper();

// TOutlineFont: glyph outlines of an installed font, found by face name and style.
//
// Made from a face name and a style set, like a font the system is asked for: fontconfig
// finds the named face, and FreeType reads the outlines. A character that face lacks comes
// from the first of GlyphFallbackFamilies that has it, in the asked style, and only then from
// the rest of fontconfig's sorted list, so unrelated installed fonts never change a glyph
// that the project's own faces have. A face that lacks the asked weight or slant is made bold
// or oblique the way fontconfig's configuration tells (its embolden and matrix hints), also
// when it only stands in for a few characters.
// Underline and strike-out are part of the style set but not of any glyph outline.
//
// Glyphs are asked for by Windows-1251 byte code. The font owns its FreeType library and the
// faces it has opened; it is single-threaded and lives as long as its owner keeps it.
#pragma once

#include "fonts/font.h"
#include "fonts/glyph_outline.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

// The families, in order, that stand in for characters a named face lacks; tools/packages.txt
// installs them.
inline constexpr std::array<const char *, 1> GlyphFallbackFamilies = {"DejaVu Sans"};

// The installed face one glyph comes from.
struct TGlyphFace {
  // fontconfig's family and style names (UTF-8) and the font file.
  std::string Family;
  std::string Style;
  std::string File;
  // Bold or slant made by transforming the face's outlines.
  bool SyntheticBold = false;
  bool SyntheticSlant = false;
};

class TOutlineFont {
public:
  // faceName is Windows-1251 text. Nothing when the system offers no scalable face at all.
  static std::unique_ptr<TOutlineFont> Create(const std::string &faceName, TFontStyles style);
  ~TOutlineFont();
  TOutlineFont(const TOutlineFont &) = delete;
  TOutlineFont &operator=(const TOutlineFont &) = delete;

  // The glyph of a byte code, in em units. deviation is the largest distance allowed between
  // a curve and its chords, in em units; 0 (or anything below one design unit of the face)
  // asks for the finest the face allows, one design unit. A code that no face has a glyph
  // for, a control code for instance, gives an empty outline with zero advance.
  TGlyphOutline Glyph(unsigned char code, double deviation);

  // The face that the glyph of code comes from; nothing when no face has it.
  std::optional<TGlyphFace> Face(unsigned char code);

private:
  struct TImpl;
  explicit TOutlineFont(std::unique_ptr<TImpl> impl);

  std::unique_ptr<TImpl> m_Impl;
};

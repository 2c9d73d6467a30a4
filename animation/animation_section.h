// The animation section of a title, as written: the text between "animation" and its "end",
// read into declarations before any object is bound (animation/title_animation.h binds them).
//
//   animation
//     field number speed 8 min 0 max 90
//     segment hold 2.5 6
//     track Camera1.Position
//       key 0 (0, 2, 10)
//       key 2.5 (0, 2, 5) ease-out
//     end
//     track Text1.Glyphs.Opacity range 0 to 9 stagger 0.05
//       key 0 0
//       key 0.3 1
//     end
//     orbit Camera1 around Text1 rate ${speed} axis (0, 1, 0) from 2.5 to 6
//     look Camera1 at Text1
//   end
//
// docs/titles.md describes every statement. Fields are declared before their first use;
// settings from the command line (--set) replace a default when its field is declared.
#pragma once

#include "animation/easing.h"
#include "animation/fields.h"
#include "animation/segments.h"
#include "animation/title_error.h"

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A key's value as written; its meaning depends on the property it will be bound to.
struct TLiteral {
  enum class TKind : uint8_t { lkNumber, lkTuple, lkColor, lkString, lkWord, lkSet } Kind = TKind::lkNumber;
  std::vector<double> Numbers; // lkNumber: one; lkTuple: two to four
  TVector4 Color{0, 0, 0, 1};
  std::string Text;               // lkString bytes, lkWord
  std::vector<std::string> Names; // lkSet
  TTextPosition At;
};

struct TKeyText {
  float Time = 0;
  TLiteral Value;
  TEasing Easing;
};

// Which glyphs or lines a glyph track (Text1.Glyphs.Offset) addresses, and the delay between
// one and the next: `range FIRST [to LAST]`, `stagger SECONDS`. Any other track refuses both.
struct TGlyphRangeText {
  bool HasRange = false;
  std::size_t First = 0;
  std::size_t Last = 0; // inclusive
  TTextPosition RangeAt;
  bool HasStagger = false;
  float Stagger = 0;
  TTextPosition StaggerAt;
};

struct TTrackText {
  std::string Path;
  TTextPosition At;
  std::vector<TKeyText> Keys;
  TGlyphRangeText Range;
};

struct TMotionText {
  std::string Object, Target;
  TTextPosition ObjectAt, TargetAt;
  float Start = 0;
  float End = std::numeric_limits<float>::infinity();
};

struct TOrbitText : TMotionText {
  float DegreesPerSecond = 0;
  TVector4 Axis{0, 1, 0, 0};
};

struct TAnimationText {
  std::vector<TField> Fields;
  std::vector<TSegment> Segments;
  std::vector<TTrackText> Tracks;
  std::vector<TOrbitText> Orbits;
  std::vector<TMotionText> LookAts;
};

// text begins with the line "animation" at the place first of file. Raises ETitleError for
// what cannot be read, EFieldSetting for a setting the title does not declare or whose value
// its field refuses.
TAnimationText ParseAnimationSection(std::string_view text, const std::string &file, TTextPosition first,
                                     std::span<const TFieldSetting> settings);

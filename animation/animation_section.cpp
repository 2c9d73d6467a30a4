/*
 * Reads the animation section token by token into a TAnimationText with a recursive-descent
 * parser. Parse dispatches on each statement's leading word to one method per statement, and those
 * methods share helpers for numbers, names, literals, easings, glyph ranges and time ranges. Every
 * token comes from one TTitleLexer over the section's text, and every error goes through its Fail,
 * which does not return. Command-line settings are applied to each field as it is declared, and
 * after the closing end each setting must name a declared field. Tracks and keys beyond the limits
 * are parsed in full and then dropped with a warning.
 */
#include "animation/animation_section.h"

#include "animation/title_lexer.h"
#include "animation/track.h"
#include "components/valuetext.h"
#include "geometry/engine_warnings.h"

#include <cmath>

namespace {

using enum TTokenKind;

// Past these a range or a stagger is a slip of the pen, not a title.
constexpr std::size_t MaxGlyphIndex = std::size_t(1) << 20;
constexpr double MaxStagger = 3600;

class TSectionParser {
public:
  // m_Section is declared before m_Lexer, so it is already constructed when the lexer's
  // constructor receives its Fields; swapping the two members would hand the lexer a vector that
  // does not yet exist.
  TSectionParser(std::string_view text, const std::string &file, TTextPosition first,
                 std::span<const TFieldSetting> settings)
      : m_Lexer(text, file, first, m_Section.Fields), m_Settings(settings) {}

  // The text must hold exactly one section: 'animation', its statements, 'end', and then nothing
  // else.
  TAnimationText Parse();

private:
  void ParseField();
  void ParseSegment();
  void ParseTrack();
  void ParseOrbit();
  void ParseLookAt();
  void ParseTimeRange(TMotionText &motion);
  TGlyphRangeText ParseGlyphRange();
  std::size_t ParseIndex(const char *what);
  TKeyText ParseKey();
  TLiteral ParseLiteral();
  TEasing ParseEasing();
  double ParseNumber(const char *what);
  std::string ParseName(const char *what);
  void Expect(TTokenKind kind, const char *text, const char *what);
  // Declared [[noreturn]], so callers can use a token's value right after checking it without a
  // separate return path.
  [[noreturn]] void Unexpected(const TToken &token, const std::string &expected) const {
    m_Lexer.Fail(token.At, "expected " + expected + ", found " + token.Describe());
  }

  TAnimationText m_Section;
  TTitleLexer m_Lexer;
  std::span<const TFieldSetting> m_Settings;
  TWarnOnce m_TooManyTracks, m_TooManyKeys;
};

TAnimationText TSectionParser::Parse() {
  Expect(tkWord, "animation", "'animation'");
  while (true) {
    const TToken token = m_Lexer.Next();
    if (token.Is(tkWord, "end"))
      break;
    if (token.Is(tkWord, "field"))
      ParseField();
    else if (token.Is(tkWord, "segment"))
      ParseSegment();
    else if (token.Is(tkWord, "track"))
      ParseTrack();
    else if (token.Is(tkWord, "orbit"))
      ParseOrbit();
    else if (token.Is(tkWord, "look"))
      ParseLookAt();
    else
      Unexpected(token, "field, segment, track, orbit, look or end");
  }
  // Anything after the closing end is an error, including a second section.
  if (m_Lexer.Peek().Kind != tkEnd)
    Unexpected(m_Lexer.Peek(), "nothing after the animation section's end");
  // Settings are checked only here, once every field is known; the message lists the declared
  // fields, as in "it declares speed, tint", or says "none".
  for (const TFieldSetting &setting : m_Settings)
    if (!FindField(m_Section.Fields, setting.Name)) {
      std::string declared;
      for (const TField &field : m_Section.Fields)
        declared += (declared.empty() ? "" : ", ") + field.Name;
      throw EFieldSetting("--set " + setting.Name + ": the title declares no field '" + setting.Name +
                          "'; it declares " + (declared.empty() ? "none" : declared));
    }
  return std::move(m_Section);
}

void TSectionParser::Expect(TTokenKind kind, const char *text, const char *what) {
  const TToken token = m_Lexer.Next();
  if (!token.Is(kind, text))
    Unexpected(token, what);
}

double TSectionParser::ParseNumber(const char *what) {
  const TToken token = m_Lexer.Next();
  if (token.Kind != tkNumber)
    Unexpected(token, what);
  return token.Number;
}

std::string TSectionParser::ParseName(const char *what) {
  const TToken token = m_Lexer.Next();
  if (token.Kind != tkWord)
    Unexpected(token, what);
  return token.Text;
}

void TSectionParser::ParseField() {
  TField field;
  const TToken type = m_Lexer.Next();
  // FieldTypeFromName fills field.Type; a token that is not a word, or a word it does not know, is
  // refused.
  if (type.Kind != tkWord || !FieldTypeFromName(type.Text, field.Type))
    Unexpected(type, "a field type: text, colour, number, font or choice");
  const TToken name = m_Lexer.Next();
  // A name containing '.' or '-' is refused, as is a token that is not a word.
  if (name.Kind != tkWord || name.Text.find_first_of(".-") != std::string::npos)
    Unexpected(name, "the field's name");
  if (FindField(m_Section.Fields, name.Text))
    m_Lexer.Fail(name.At, "the field '" + name.Text + "' is declared twice");
  field.Name = name.Text;
  field.At = name.At;
  // The default's token kind must match the field type: a string for text and font, a #RRGGBB
  // colour, a number, or a word for a choice.
  const TToken value = m_Lexer.Next();
  switch (field.Type) {
  case TFieldType::ftText:
  case TFieldType::ftFont:
    if (value.Kind != tkString)
      Unexpected(value, "the field's default, a string");
    field.Text = value.Text;
    break;
  case TFieldType::ftColor:
    if (value.Kind != tkColor)
      Unexpected(value, "the field's default, a colour (#RRGGBB)");
    field.Color = value.Color;
    break;
  case TFieldType::ftNumber:
    if (value.Kind != tkNumber)
      Unexpected(value, "the field's default, a number");
    field.Number = value.Number;
    // A number field may take any number of min and max clauses in any order, and the last of each
    // wins, so 'field number speed 8 min 0 max 90' sets both bounds.
    while (m_Lexer.Peek().Is(tkWord, "min") || m_Lexer.Peek().Is(tkWord, "max")) {
      const bool min = m_Lexer.Next().Text == "min";
      (min ? field.Min : field.Max) = ParseNumber(min ? "the field's minimum" : "the field's maximum");
    }
    break;
  case TFieldType::ftChoice:
    if (value.Kind != tkWord)
      Unexpected(value, "the field's default, one of its choices");
    field.Text = value.Text;
    // Choices are one or more names separated by commas inside parentheses. Each comma is consumed
    // in the loop condition, so a trailing comma makes ParseName fail on ')'.
    Expect(tkSymbol, "(", "'(' and the field's choices");
    do
      field.Choices.push_back(ParseName("a choice's name"));
    while (m_Lexer.Peek().Is(tkSymbol, ",") && (m_Lexer.Next(), true));
    Expect(tkSymbol, ")", "')' after the choices");
    break;
  }
  // The default is checked against the finished field before any setting replaces it, so a bad
  // default fails even when the command line overrides it.
  if (const std::string why = CheckFieldValue(field); !why.empty())
    m_Lexer.Fail(value.At, "the default of '" + field.Name + "': " + why);
  // A matching setting replaces the default right away. A value the field refuses raises
  // EFieldSetting rather than a positional title error, and several settings with the same name
  // are applied one after another.
  for (const TFieldSetting &setting : m_Settings)
    if (setting.Name == field.Name)
      if (const std::string why = SetFieldFromText(field, setting.Value); !why.empty())
        throw EFieldSetting("--set " + setting.Name + "=" + setting.Value + ": " + why);
  m_Section.Fields.push_back(std::move(field));
}

void TSectionParser::ParseSegment() {
  const TToken name = m_Lexer.Next();
  if (name.Kind != tkWord)
    Unexpected(name, "the segment's name");
  if (FindSegment(m_Section.Segments, name.Text))
    m_Lexer.Fail(name.At, "the segment '" + name.Text + "' is declared twice");
  const double start = ParseNumber("the segment's start in seconds");
  // The end's position is taken before the end is read, so the error points at it.
  const TTextPosition endAt = m_Lexer.Peek().At;
  const double end = ParseNumber("the segment's end in seconds");
  // The negated test also rejects NaN. For example, 'segment hold 2.5 6' passes, while '6 2.5' and
  // a negative start fail.
  if (!(start >= 0 && end > start))
    m_Lexer.Fail(endAt, "expected the segment's end after its start, both at or after 0");
  m_Section.Segments.push_back({name.Text, static_cast<float>(start), static_cast<float>(end)});
}

void TSectionParser::ParseTrack() {
  const TToken path = m_Lexer.Next();
  if (path.Kind != tkWord)
    Unexpected(path, "the property a track animates (Object.Property)");
  // Once MaxTitleTracks tracks are stored, later tracks are still parsed and checked in full, so
  // the rest of the text is consumed, but they are not stored.
  const bool kept = m_Section.Tracks.size() < MaxTitleTracks;
  if (!kept)
    m_TooManyTracks.Warn(m_Lexer.File() + ":" + std::to_string(path.At.Line) + ": more than " +
                         std::to_string(MaxTitleTracks) + " tracks; the rest are left out");
  // The glyph range and stagger come right after the path and before any key.
  TTrackText track{path.Text, path.At, {}, ParseGlyphRange()};
  while (!m_Lexer.Peek().Is(tkWord, "end")) {
    const TToken keyword = m_Lexer.Peek();
    if (!keyword.Is(tkWord, "key"))
      Unexpected(keyword, "key or end");
    m_Lexer.Next();
    const TTextPosition timeAt = m_Lexer.Peek().At;
    TKeyText key = ParseKey();
    // Times must rise strictly: keys at 1 then 1 fail, and so do keys at 2 then 1.
    if (!track.Keys.empty() && !(key.Time > track.Keys.back().Time))
      m_Lexer.Fail(timeAt, "keys out of time order: " + FormatSingle(key.Time) + " s comes after " +
                               FormatSingle(track.Keys.back().Time) + " s; expected a later time");
    // Surplus keys are still checked for time order against the last stored key, but they are
    // dropped.
    if (track.Keys.size() < MaxTrackKeys)
      track.Keys.push_back(std::move(key));
    else
      m_TooManyKeys.Warn(m_Lexer.File() + ":" + std::to_string(timeAt.Line) + ": more than " +
                         std::to_string(MaxTrackKeys) + " keys in a track; the rest are left out");
  }
  m_Lexer.Next();
  // A track with no key fails even when it would not have been stored.
  if (track.Keys.empty())
    m_Lexer.Fail(path.At, "the track of " + path.Text + " has no key; expected at least one");
  if (kept)
    m_Section.Tracks.push_back(std::move(track));
}

std::size_t TSectionParser::ParseIndex(const char *what) {
  const TTextPosition at = m_Lexer.Peek().At;
  const double index = ParseNumber(what);
  // Refuses negative numbers, fractions and values above MaxGlyphIndex; NaN fails every comparison
  // and is refused too. For example, 3 passes and 2.5 fails.
  if (!(index >= 0 && index <= static_cast<double>(MaxGlyphIndex) && index == std::floor(index)))
    m_Lexer.Fail(at, std::string("expected ") + what + ", a whole number within 0.." + std::to_string(MaxGlyphIndex));
  return static_cast<std::size_t>(index);
}

// range and stagger may come in either order, each at most once. A repeated clause ends the loop
// unread, and ParseTrack then refuses it because it is not 'key'.
TGlyphRangeText TSectionParser::ParseGlyphRange() {
  TGlyphRangeText range;
  while (true) {
    const TToken &next = m_Lexer.Peek();
    if (next.Is(tkWord, "range") && !range.HasRange) {
      range.RangeAt = m_Lexer.Next().At;
      range.HasRange = true;
      // Without 'to' the range covers a single glyph: 'range 4' gives First = Last = 4.
      range.First = range.Last = ParseIndex("the range's first index");
      if (m_Lexer.Peek().Is(tkWord, "to")) {
        m_Lexer.Next();
        const TTextPosition lastAt = m_Lexer.Peek().At;
        range.Last = ParseIndex("the range's last index");
        if (range.Last < range.First)
          m_Lexer.Fail(lastAt, "expected the range's last index at or after its first");
      }
    } else if (next.Is(tkWord, "stagger") && !range.HasStagger) {
      range.StaggerAt = m_Lexer.Next().At;
      range.HasStagger = true;
      const TTextPosition at = m_Lexer.Peek().At;
      const double stagger = ParseNumber("the stagger, seconds from one glyph or line to the next");
      // The negated test also rejects NaN; 0 and 3600 are both accepted.
      if (!(stagger >= 0 && stagger <= MaxStagger))
        m_Lexer.Fail(at, "expected the stagger within 0.." + FormatDouble(MaxStagger) + " seconds");
      range.Stagger = static_cast<float>(stagger);
    } else {
      return range;
    }
  }
}

TKeyText TSectionParser::ParseKey() {
  TKeyText key;
  const double time = ParseNumber("the key's time in seconds");
  key.Time = static_cast<float>(time);
  key.Value = ParseLiteral();
  // An easing follows the value only when the next token is a word other than key or end. So 'key
  // 2.5 (0, 2, 5) ease-out' takes ease-out, while a key with nothing after its value keeps
  // TEasing's default.
  const TToken &next = m_Lexer.Peek();
  if (next.Kind == tkWord && next.Text != "key" && next.Text != "end")
    key.Easing = ParseEasing();
  return key;
}

// Called only on a word token. cubic-bezier takes four comma-separated numbers in parentheses, and
// MakeCubicBezier refuses values that are not finite or an x1 or x2 outside 0..1. Any other name
// goes through EasingFromName, and the error message cuts it to 64 characters.
TEasing TSectionParser::ParseEasing() {
  const TToken name = m_Lexer.Next();
  TEasing easing;
  if (name.Text == "cubic-bezier") {
    Expect(tkSymbol, "(", "'(' after cubic-bezier");
    float p[4];
    for (int i = 0; i < 4; ++i) {
      if (i > 0)
        Expect(tkSymbol, ",", "',' between the four numbers of cubic-bezier");
      p[i] = static_cast<float>(ParseNumber("a number of cubic-bezier(x1, y1, x2, y2)"));
    }
    Expect(tkSymbol, ")", "')' after the four numbers of cubic-bezier");
    if (!MakeCubicBezier(p[0], p[1], p[2], p[3], easing))
      m_Lexer.Fail(name.At, "cubic-bezier's x1 and x2 must lie within 0..1");
  } else if (!EasingFromName(name.Text, easing)) {
    m_Lexer.Fail(name.At, "unknown easing '" + name.Text.substr(0, 64) + "'; expected one of: " + KnownEasingNames());
  }
  return easing;
}

TLiteral TSectionParser::ParseLiteral() {
  const TToken token = m_Lexer.Next();
  TLiteral literal;
  literal.At = token.At;
  using enum TLiteral::TKind;
  // A single token becomes a number, colour, string or word literal; otherwise '(' starts a tuple
  // and '[' starts a set.
  switch (token.Kind) {
  case tkNumber:
    literal.Kind = lkNumber;
    literal.Numbers = {token.Number};
    return literal;
  case tkColor:
    literal.Kind = lkColor;
    literal.Color = token.Color;
    return literal;
  case tkString:
    literal.Kind = lkString;
    literal.Text = token.Text;
    return literal;
  case tkWord:
    literal.Kind = lkWord;
    literal.Text = token.Text;
    return literal;
  default: break;
  }
  if (token.Is(tkSymbol, "(")) {
    literal.Kind = lkTuple;
    do
      literal.Numbers.push_back(ParseNumber("a number of the value"));
    while (literal.Numbers.size() < 4 && m_Lexer.Peek().Is(tkSymbol, ",") && (m_Lexer.Next(), true));
    Expect(tkSymbol, ")", "')' after at most four numbers");
    return literal;
  }
  if (token.Is(tkSymbol, "[")) {
    literal.Kind = lkSet;
    // An empty set '[]' is allowed; otherwise the set holds one or more names separated by commas.
    if (!m_Lexer.Peek().Is(tkSymbol, "]"))
      do
        literal.Names.push_back(ParseName("a member of the set"));
      while (m_Lexer.Peek().Is(tkSymbol, ",") && (m_Lexer.Next(), true));
    Expect(tkSymbol, "]", "']' after the set's members");
    return literal;
  }
  // Unexpected does not return, so no value is needed after it.
  Unexpected(token, "the key's value");
}

void TSectionParser::ParseTimeRange(TMotionText &motion) {
  // 'from' and 'to' may come in any order and may repeat. The order check runs after each one
  // against the other bound's current value, and End starts at infinity. So 'from 2.5 to 6'
  // passes, 'to 0' fails, and 'to 2 from 3' fails at the 3.
  while (m_Lexer.Peek().Is(tkWord, "from") || m_Lexer.Peek().Is(tkWord, "to")) {
    const bool from = m_Lexer.Next().Text == "from";
    const TTextPosition at = m_Lexer.Peek().At;
    (from ? motion.Start : motion.End) = static_cast<float>(ParseNumber("a time in seconds"));
    if (!(motion.End > motion.Start))
      m_Lexer.Fail(at, "expected the motion's end after its start");
  }
}

void TSectionParser::ParseOrbit() {
  TOrbitText orbit;
  orbit.ObjectAt = m_Lexer.Peek().At;
  orbit.Object = ParseName("the object that orbits");
  Expect(tkWord, "around", "'around' and the target");
  orbit.TargetAt = m_Lexer.Peek().At;
  orbit.Target = ParseName("the target to orbit around");
  Expect(tkWord, "rate", "'rate' and the degrees per second");
  orbit.DegreesPerSecond = static_cast<float>(ParseNumber("the degrees per second"));
  if (m_Lexer.Peek().Is(tkWord, "axis")) {
    m_Lexer.Next();
    const TLiteral axis = ParseLiteral();
    // The axis must be a tuple of exactly three numbers whose length is at least 1e-6: (0, 1, 0)
    // passes and (0, 0, 0) fails. It is stored with W set to 0.
    if (axis.Kind != TLiteral::TKind::lkTuple || axis.Numbers.size() != 3 ||
        std::hypot(axis.Numbers[0], axis.Numbers[1], axis.Numbers[2]) < 1e-6)
      m_Lexer.Fail(axis.At, "expected the axis as (x, y, z), not of zero length");
    orbit.Axis = {static_cast<float>(axis.Numbers[0]), static_cast<float>(axis.Numbers[1]),
                  static_cast<float>(axis.Numbers[2]), 0};
  }
  // The time range comes last, after the optional axis.
  ParseTimeRange(orbit);
  m_Section.Orbits.push_back(std::move(orbit));
}

void TSectionParser::ParseLookAt() {
  TMotionText look;
  look.ObjectAt = m_Lexer.Peek().At;
  look.Object = ParseName("the object that looks");
  Expect(tkWord, "at", "'at' and the target");
  look.TargetAt = m_Lexer.Peek().At;
  look.Target = ParseName("the target to look at");
  ParseTimeRange(look);
  m_Section.LookAts.push_back(std::move(look));
}

} // namespace

// Each call builds its own parser, and that parser is used once.
TAnimationText ParseAnimationSection(std::string_view text, const std::string &file, TTextPosition first,
                                     std::span<const TFieldSetting> settings) {
  return TSectionParser(text, file, first, settings).Parse();
}

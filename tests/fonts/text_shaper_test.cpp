// Shaped Unicode text on the installed faces, checked against HarfBuzz's own hb-shape run on
// the same font files; UTF-8 decoding; lines, alignment, spacing and what is refused.
#include "fonts/text_shaper.h"
#include "fonts/utf8_text.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One glyph as hb-shape prints it, in font units; a part missing from the output stays 0, so a
// glyph printed without "@x,y" counts as having zero offsets.
struct THbGlyph {
  std::uint32_t Glyph = 0;
  std::int32_t XOffset = 0, YOffset = 0, XAdvance = 0;
};

// "[41+1233|42@10,-20+0]" as hb-shape prints it with --no-glyph-names --no-clusters.
std::vector<THbGlyph> ParseHbShape(const std::string &output) {
  std::vector<THbGlyph> glyphs;
  // Keeps only the text between the first '[' and the next ']'. If there is no '[', find returns
  // npos, npos + 1 wraps to 0, and the whole output is parsed.
  std::string body = output.substr(output.find('[') + 1);
  body = body.substr(0, body.find(']'));
  std::stringstream items(body);
  std::string item;
  // Each '|'-separated item has the form glyph[@x,y][+advance]. For example, "42@10,-20+0" gives
  // glyph 42, offsets 10 and -20, and advance 0.
  while (std::getline(items, item, '|')) {
    THbGlyph glyph;
    char *rest = nullptr;
    // strtoul leaves rest on the first character that is not a digit, and that character decides
    // which optional part follows.
    glyph.Glyph = static_cast<std::uint32_t>(std::strtoul(item.c_str(), &rest, 10));
    if (*rest == '@') {
      // For the x offset, rest + 1 skips the '@'. strtol then stops on the ',', which the next
      // rest + 1 skips for the y offset.
      glyph.XOffset = static_cast<std::int32_t>(std::strtol(rest + 1, &rest, 10));
      glyph.YOffset = static_cast<std::int32_t>(std::strtol(rest + 1, &rest, 10));
    }
    if (*rest == '+')
      glyph.XAdvance = static_cast<std::int32_t>(std::strtol(rest + 1, &rest, 10));
    // An item that strtoul cannot read still yields a glyph, with every field 0.
    glyphs.push_back(glyph);
  }
  return glyphs;
}

std::string ScriptTag(std::uint32_t script) {
  char tag[5] = {};
  // hb_tag_to_string writes exactly four characters and no terminator, so the zeroed fifth byte
  // ends the string.
  hb_tag_to_string(script, tag);
  return tag;
}

// hb-shape on one run of a layout: its face's file, direction, script and text.
std::vector<THbGlyph> HbShape(const TFaceInfo &face, const TShapedRun &run) {
  // mkstemp replaces the six X's in place. The run's bytes reach hb-shape through this file rather
  // than on the command line, so the shell never sees them.
  char textFile[] = "/tmp/titlefly_hb_XXXXXX";
  const int fd = mkstemp(textFile);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, run.Text.data(), run.Text.size()), static_cast<ssize_t>(run.Text.size()));
  close(fd);
  // Direction, script and face index are taken from the run and its face, so hb-shape does not
  // infer them from the text. The font path is single-quoted for the shell.
  const std::string command = "hb-shape --font-funcs=ot --no-glyph-names --no-clusters --language=und --direction=" +
                              std::string(run.RightToLeft ? "rtl" : "ltr") + " --script=" + ScriptTag(run.Script) +
                              " --face-index=" + std::to_string(face.Match.Index) + " --text-file=" + textFile + " '" +
                              face.Match.File + "'";
  std::string output;
  // If popen fails, output stays empty and the parser returns no glyphs, so the glyph-count
  // assertion in the test then fails.
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
      output.append(chunk, got);
    // pclose gives the command's exit status. Any nonzero status fails the test and prints the
    // command that ran.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  // The temporary file is removed whether or not hb-shape succeeded.
  unlink(textFile);
  return ParseHbShape(output);
}

struct TShapingCase {
  const char *Name;
  const char *Family;
  const char *Text;
  // The family of the face every run comes from.
  const char *FaceFamily;
  // The runs' texts in visual order, left to right; empty: one run, the whole text.
  std::vector<std::string> VisualRuns;
};

void PrintTo(const TShapingCase &row, std::ostream *out) { *out << row.Name; }

const std::vector<TShapingCase> &ShapingCases() {
  // Built once, on the first call. In HebrewWithNumbers, the first logical word is expected
  // rightmost, so VisualRuns lists it last.
  static const std::vector<TShapingCase> cases = {
      {"LatinKerning", "DejaVu Sans", "AVAWAy To Ta", "DejaVu Sans", {}},
      {"Cyrillic", "DejaVu Sans", "Съешь же ещё Ф", "DejaVu Sans", {}},
      {"Greek", "DejaVu Sans", "Καλημέρα κόσμε", "DejaVu Sans", {}},
      {"ArabicJoining", "Noto Sans Arabic", "مرحبا بالعالم", "Noto Sans Arabic", {}},
      {"HebrewWithNumbers", "DejaVu Sans", "שלום 123 עולם", "DejaVu Sans", {" עולם", "123", "שלום "}},
      {"LatinWithHebrew", "DejaVu Sans", "Hello שלום world", "DejaVu Sans", {"Hello ", "שלום", " ", "world"}},
      {"Devanagari", "Noto Sans Devanagari", "हिन्दी किताब", "Noto Sans Devanagari", {}},
      {"Thai", "Noto Sans Thai", "สวัสดีชาวโลก", "Noto Sans Thai", {}},
      {"ChineseByFallback", "DejaVu Sans", "你好世界", "Droid Sans Fallback", {}},
      {"JapaneseByFallback", "DejaVu Sans", "こんにちは世界", "Droid Sans Fallback", {"こんにちは", "世界"}},
  };
  return cases;
}

class ShapingTable : public testing::TestWithParam<TShapingCase> {};

// Lays out each row with the row's family, then checks every run against hb-shape: the face used,
// the glyph ids, the font-unit positions, and how the pen continues from glyph to glyph and from
// run to run.
TEST_P(ShapingTable, GlyphsAndPositionsAreThoseOfHbShapeInVisualOrder) {
  const TShapingCase &row = GetParam();
  TTextLayoutOptions options;
  options.Face.Family = row.Family;
  TTextShaper &shaper = SharedTextShaper();
  const TTextLayout layout = shaper.Layout(row.Text, options);
  // The message calls front() only when the expectation fails, which is when Warnings is not
  // empty.
  EXPECT_TRUE(layout.Warnings.empty()) << layout.Warnings.front();
  ASSERT_FALSE(layout.Runs.empty());

  std::vector<std::string> visual;
  for (const TShapedRun &run : layout.Runs)
    visual.push_back(run.Text);
  // An empty VisualRuns means a single run that holds the whole text.
  EXPECT_EQ(visual, row.VisualRuns.empty() ? std::vector<std::string>{row.Text} : row.VisualRuns);

  // -1e9 stands for "no earlier run". The check at the first glyph treats anything below -1e8 as
  // that case.
  double previousEnd = -1e9;
  for (const TShapedRun &run : layout.Runs) {
    const TFaceInfo &face = shaper.Face(run.Face);
    EXPECT_EQ(face.Match.Family, row.FaceFamily) << run.Text;
    const std::vector<THbGlyph> expected = HbShape(face, run);
    // An ASSERT here stops the test before expected is indexed past its size.
    ASSERT_EQ(run.GlyphCount, expected.size()) << run.Text;
    // HarfBuzz positions are in font units, and scale converts them to layout units. For example,
    // with EmSize 1 on a 2048-unit face, an advance of 1233 becomes about 0.602.
    const double scale = layout.EmSize / face.UnitsPerEm;
    for (std::size_t g = 0; g < expected.size(); ++g) {
      SCOPED_TRACE(run.Text + " glyph " + std::to_string(g));
      const TPlacedGlyph &placed = layout.Glyphs[run.FirstGlyph + g];
      EXPECT_EQ(placed.Glyph, expected[g].Glyph);
      EXPECT_EQ(run.XAdvance[g], expected[g].XAdvance);
      EXPECT_EQ(run.XOffset[g], expected[g].XOffset);
      EXPECT_EQ(run.YOffset[g], expected[g].YOffset);
      // The y offset is applied to the glyph directly, with no y pen movement, so it must equal
      // the scaled offset.
      EXPECT_NEAR(placed.Y, expected[g].YOffset * scale, 1e-9);
      // The pen moves by the advances HarfBuzz gave, run after run from left to right.
      const double pen = placed.X - expected[g].XOffset * scale;
      if (g > 0) {
        const TPlacedGlyph &before = layout.Glyphs[run.FirstGlyph + g - 1];
        // Subtracting each glyph's offset leaves its pen position. Consecutive pens must differ by
        // the earlier glyph's scaled advance.
        EXPECT_NEAR(pen - (before.X - expected[g - 1].XOffset * scale), expected[g - 1].XAdvance * scale, 1e-9);
      } else {
        // A run's first pen must equal where the previous run ended. The first run has no earlier
        // end, so it is compared with itself.
        EXPECT_NEAR(pen, previousEnd < -1e8 ? pen : previousEnd, 1e-9);
      }
    }
    const TPlacedGlyph &last = layout.Glyphs[run.FirstGlyph + run.GlyphCount - 1];
    // A run ends at its last pen plus the last glyph's scaled advance.
    previousEnd = last.X - expected.back().XOffset * scale + expected.back().XAdvance * scale;
  }
}

// The generator uses each row's Name as the test name suffix, so every Name must be a valid,
// unique identifier.
INSTANTIATE_TEST_SUITE_P(Scripts, ShapingTable, testing::ValuesIn(ShapingCases()),
                         [](const testing::TestParamInfo<TShapingCase> &info) { return info.param.Name; });

TEST(Utf8, IllFormedPartsBecomeOneReplacementEach) {
  struct TCase {
    std::string Bytes;
    std::u32string Text;
    std::size_t FirstError;
  };
  // npos in FirstError means the bytes decoded without any error.
  const std::size_t none = std::string_view::npos;
  // Adjacent literals such as "a\xFF" "b" keep the next character out of the hex escape, which
  // would otherwise swallow it as an extra digit.
  const TCase cases[] = {
      {"a\xD0\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u0424\u20AC\U0001F600", none},
      {"a\xFF"
       "b",
       U"a\uFFFDb", 1},
      {"\xE2\x82", U"\uFFFD", 0}, // cut at the end
      {"\xE2\x82"
       "A",
       U"\uFFFDA", 0},                                      // cut before another character
      {"\xC0\xAF", U"\uFFFD\uFFFD", 0},                     // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 0},           // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0}, // past U+10FFFF
      {"\x80\x80", U"\uFFFD\uFFFD", 0},                     // stray continuations
  };
  for (const TCase &c : cases) {
    const TUtf8Decoded decoded = DecodeUtf8(c.Bytes);
    // PrintToString shows the input bytes as escapes, so a failing case can be identified.
    EXPECT_EQ(decoded.Text, c.Text) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(decoded.FirstError, c.FirstError) << testing::PrintToString(c.Bytes);
  }
}

// Returns true when any warning contains part as a substring. An empty list gives false.
bool Mentions(const std::vector<std::string> &warnings, const std::string &part) {
  for (const std::string &warning : warnings)
    if (warning.find(part) != std::string::npos)
      return true;
  return false;
}

TEST(TextLayout, RefusalsAreWarnedOnceAndStillDraw) {
  TTextShaper &shaper = SharedTextShaper();
  TTextLayoutOptions options;

  // The split literal stops "B" from being read as one more digit of the \xFE escape.
  const TTextLayout invalid = shaper.Layout("A\xFF\xFE"
                                            "B",
                                            options);
  ASSERT_EQ(invalid.Warnings.size(), 1u);
  EXPECT_TRUE(Mentions(invalid.Warnings, "not valid UTF-8 (from byte 1)"));
  EXPECT_EQ(invalid.Glyphs.size(), 4u); // A, two replacement characters, B
  // The replacement character is drawn with a real glyph, not glyph 0.
  EXPECT_NE(invalid.Glyphs[1].Glyph, 0u);

  options.MaxCharacters = 10;
  // 25 characters against a budget of 10: one warning, and only the first 10 characters are laid
  // out.
  const TTextLayout cut = shaper.Layout(std::string(25, 'x'), options);
  ASSERT_EQ(cut.Warnings.size(), 1u);
  EXPECT_TRUE(Mentions(cut.Warnings, "a text of 25 characters is past the text budget of 10"));
  EXPECT_EQ(cut.Glyphs.size(), 10u);
  // Restores the default budget so the later layouts in this test are not cut.
  options.MaxCharacters = TTextLayoutOptions().MaxCharacters;

  options.Face.Family = "No Such Family Anywhere";
  const TTextLayout unknown = shaper.Layout("Hi", options);
  ASSERT_EQ(unknown.Warnings.size(), 1u);
  EXPECT_EQ(unknown.Warnings[0], "the family \"No Such Family Anywhere\" is not installed; drawn with Noto Sans");
  EXPECT_EQ(unknown.Glyphs.size(), 2u);
  options.Face.Family = "DejaVu Sans";

  // Egyptian hieroglyphs: no installed face has them. They stay as .notdef boxes, and one line
  // names them.
  const TTextLayout missing = shaper.Layout("a\U00013000\U00013001\U00013000b", options);
  ASSERT_EQ(missing.Warnings.size(), 1u);
  EXPECT_EQ(missing.Warnings[0], "no installed face has U+13000 U+13001; drawn as the face's .notdef box");
  ASSERT_EQ(missing.Glyphs.size(), 5u);
  EXPECT_EQ(missing.Glyphs[1].Glyph, 0u);
  EXPECT_EQ(missing.Glyphs[3].Glyph, 0u);
  // Glyph 0 of the face still has contours, so the missing characters show as boxes.
  EXPECT_FALSE(shaper.GlyphOutline(missing.Glyphs[1].Face, 0, 0).Contours.empty());
}

// Computes the signed shoelace area, and the index wraps so that each contour closes. For a unit
// square (0,0),(1,0),(1,1),(0,1), twice is 0+1+1+0 = 2, giving area 1. Contours wound the opposite
// way subtract, and an empty contour adds nothing.
double OutlineArea(const TGlyphOutline &outline) {
  double twice = 0;
  for (const TGlyphContour &contour : outline.Contours)
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const TGlyphPoint &a = contour[i], &b = contour[(i + 1) % contour.size()];
      twice += a.X * b.Y - b.X * a.Y;
    }
  return twice / 2;
}

// A family's own bold or italic face when it has one; thickened or slanted outlines only when
// it has none.
TEST(TextLayout, WeightAndSlantComeFromTheFamilyAndAreMadeOnlyWhenItLacksThem) {
  struct TCase {
    const char *Family;
    const char *Text;
    int Weight;
    TTextSlant Slant;
    const char *Style;
    bool SyntheticBold, SyntheticSlant;
  };
  // The DejaVu Sans rows expect the family's own Bold and Oblique faces with nothing synthetic.
  // The Droid Sans Fallback rows expect its Regular face, with bold or slant made synthetically.
  const TCase cases[] = {
      {"DejaVu Sans", "a", 700, TTextSlant::tsRoman, "Bold", false, false},
      {"DejaVu Sans", "a", 400, TTextSlant::tsOblique, "Oblique", false, false},
      {"Droid Sans Fallback", "字", 700, TTextSlant::tsRoman, "Regular", true, false},
      {"Droid Sans Fallback", "字", 400, TTextSlant::tsItalic, "Regular", false, true},
  };
  TTextShaper &shaper = SharedTextShaper();
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Family) + " " + std::to_string(c.Weight));
    TTextLayoutOptions options;
    options.Face = {c.Family, c.Weight, c.Slant};
    const TTextLayout layout = shaper.Layout(c.Text, options);
    ASSERT_EQ(layout.Glyphs.size(), 1u);
    const TFaceMatch &match = shaper.Face(layout.Glyphs[0].Face).Match;
    EXPECT_EQ(match.Style, c.Style);
    EXPECT_EQ(match.SyntheticBold, c.SyntheticBold);
    EXPECT_EQ(match.SyntheticSlant, c.SyntheticSlant);
    // Lays out the same text in the same family at weight 400, roman, to get the unmodified glyph
    // to compare against.
    options.Face = {c.Family, 400, TTextSlant::tsRoman};
    const TTextLayout plain = shaper.Layout(c.Text, options);
    const TGlyphOutline made = shaper.GlyphOutline(layout.Glyphs[0].Face, layout.Glyphs[0].Glyph, 0);
    const TGlyphOutline regular = shaper.GlyphOutline(plain.Glyphs[0].Face, plain.Glyphs[0].Glyph, 0);
    if (c.SyntheticBold) {
      // A synthetic bold outline must exceed the regular area by more than 20%, and the line must
      // also come out wider.
      EXPECT_GT(OutlineArea(made), 1.2 * OutlineArea(regular));
      EXPECT_GT(layout.Width, plain.Width);
    }
    if (c.SyntheticSlant) {
      EXPECT_NEAR(OutlineArea(made), OutlineArea(regular), 1e-3); // a shear keeps the area
    }
    if (c.SyntheticSlant || c.SyntheticBold) {
      // Synthesis changes the outline but never which glyph is chosen.
      EXPECT_EQ(layout.Glyphs[0].Glyph, plain.Glyphs[0].Glyph);
    }
  }
}

// The left and right ends of each line's glyphs, by the pen (origin) positions and advances.
struct TLineSpan {
  double Left, Right;
};
// Spans start inverted at 1e9 and -1e9, so the first glyph on a line sets both ends. run.Line must
// be below LineCount, because it indexes spans.
std::vector<TLineSpan> LineSpans(const TTextLayout &layout) {
  std::vector<TLineSpan> spans(layout.LineCount, {1e9, -1e9});
  for (const TShapedRun &run : layout.Runs) {
    const double scale = layout.EmSize / SharedTextShaper().Face(run.Face).UnitsPerEm;
    for (std::size_t g = 0; g < run.GlyphCount; ++g) {
      // Removing the scaled x offset gives the pen position, as in the table test. The right end
      // is that pen plus the scaled advance.
      const double pen = layout.Glyphs[run.FirstGlyph + g].X - run.XOffset[g] * scale;
      spans[run.Line].Left = std::min(spans[run.Line].Left, pen);
      spans[run.Line].Right = std::max(spans[run.Line].Right, pen + run.XAdvance[g] * scale);
    }
  }
  return spans;
}

TEST(TextLayout, LinesAlignWithinTheWidestFollowingTheirDirection) {
  TTextShaper &shaper = SharedTextShaper();
  TTextLayoutOptions options;
  options.LineSpacing = 1.5;
  // Both "\r\n" and "\n" end a line, so the text has three lines: a wide Latin one, a short Latin
  // one and a short Hebrew one.
  const std::string text = "a wide first line\r\nab\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // שלום, right to left
  struct TCase {
    TTextAlignment Alignment;
    // Where each short line sits: -1 at the left edge, 0 centred, 1 at the right edge.
    int Latin, Hebrew;
  };
  // Start follows each line's direction, so it puts the Latin line at the left and the Hebrew line
  // at the right. End does the reverse, and Center centres both.
  for (const TCase &c : {TCase{TTextAlignment::taStart, -1, 1}, TCase{TTextAlignment::taCenter, 0, 0},
                         TCase{TTextAlignment::taEnd, 1, -1}}) {
    options.Alignment = c.Alignment;
    const TTextLayout layout = shaper.Layout(text, options);
    ASSERT_EQ(layout.LineCount, 3u);
    const std::vector<TLineSpan> spans = LineSpans(layout);
    // The widest line fills the layout width, centred on x = 0.
    EXPECT_NEAR(spans[0].Left, -layout.Width / 2, 1e-9);
    EXPECT_NEAR(spans[0].Right, layout.Width / 2, 1e-9);
    for (const auto &[line, where] : {std::pair<std::size_t, int>{1, c.Latin}, {2, c.Hebrew}}) {
      const TLineSpan &span = spans[line];
      const double expected = where < 0   ? -layout.Width / 2
                              : where > 0 ? layout.Width / 2 - (span.Right - span.Left)
                                          : -(span.Right - span.Left) / 2;
      EXPECT_NEAR(span.Left, expected, 1e-9) << "line " << line;
    }
    // Each line's glyphs sit at y = -LineSpacing × line, so lines go downward 1.5 units apart.
    for (const TShapedRun &run : layout.Runs)
      EXPECT_NEAR(layout.Glyphs[run.FirstGlyph].Y, -1.5 * static_cast<double>(run.Line), 1e-9);
  }
}

TEST(TextLayout, WrapsAtBreakOpportunitiesWithinTheWidth) {
  TTextShaper &shaper = SharedTextShaper();
  TTextLayoutOptions options;
  const std::string words = "one two three four five six seven";
  // A third of the unwrapped width should force at least three lines.
  const double full = shaper.Layout(words, options).Width;
  options.WrapWidth = full / 3;
  const TTextLayout wrapped = shaper.Layout(words, options);
  EXPECT_GE(wrapped.LineCount, 3u);
  // A wrapped layout reports the wrap width itself as its width.
  EXPECT_NEAR(wrapped.Width, options.WrapWidth, 1e-9);
  std::string rejoined;
  for (const TShapedRun &run : wrapped.Runs)
    rejoined += run.Text;
  EXPECT_EQ(rejoined, words); // nothing lost, no word cut
  for (const TLineSpan &span : LineSpans(wrapped)) {
    // Lines are centred within the wrap width, so no line may start left of -WrapWidth / 2.
    EXPECT_GE(span.Left, -options.WrapWidth / 2 - 1e-9);
    // Only a line's trailing space may hang past the width.
    EXPECT_LE(span.Right, options.WrapWidth / 2 + 0.4);
  }
  // Every run is assumed to hold text, since front() reads its first byte.
  for (const TShapedRun &run : wrapped.Runs)
    EXPECT_NE(run.Text.front(), ' ') << "a line starts with a space";

  // A word longer than the width stays whole on its own line.
  options.WrapWidth = 0.5;
  // 0.5 is narrower than the word, yet the word must not be split.
  EXPECT_EQ(shaper.Layout("unbreakable", options).LineCount, 1u);
}

TEST(TextLayout, LetterSpacingWidensEveryClusterButNotJoinedScripts) {
  TTextShaper &shaper = SharedTextShaper();
  TTextLayoutOptions options;
  const double plain = shaper.Layout("Hello", options).Width;
  options.LetterSpacing = 0.1;
  // "Hello" has five clusters, and each gains 0.1, so the width grows by exactly 0.5.
  EXPECT_NEAR(shaper.Layout("Hello", options).Width, plain + 5 * 0.1, 1e-9);

  options.Face.Family = "Noto Sans Arabic";
  options.LetterSpacing = 0;
  const double arabic = shaper.Layout("مرحبا", options).Width;
  options.LetterSpacing = 0.1;
  // Letter spacing leaves joined Arabic unchanged, so the width stays as it was without spacing.
  EXPECT_NEAR(shaper.Layout("مرحبا", options).Width, arabic, 1e-9);
}

} // namespace

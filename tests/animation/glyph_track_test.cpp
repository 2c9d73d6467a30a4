// Glyph tracks read from a title and applied to a shaped text: the states each glyph and line
// takes at chosen times (no OpenGL: the layout alone is made).
#include "animation/title_reader.h"

#include "geometry/engine_warnings.h"
#include "objects/shaped_text.h"
#include "tests/animation/title_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Hello" (glyphs 0-4) over "שלום" (glyphs 5-8, read from the right).
const std::string Tree = "object Title: TTitleTestRoot\n"
                         "  object Stage: TGLStage\n"
                         "    object Text1: TGLShapedText\n"
                         "      Text = 'Hello'#10'\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D'\n"
                         "    end\n"
                         "  end\n"
                         "end\n";

// The title classes are registered before each test so that ReadTitle can build the TTitleTestRoot
// tree.
class GlyphTracks : public testing::Test {
protected:
  void SetUp() override { RegisterTitleTestClasses(); }

  // Text1 must exist and be a TGLShapedText, since the cast result is dereferenced unchecked.
  static TGLShapedText &Text(const TTitle &title) {
    return *dynamic_cast<TGLShapedText *>(title.Root->FindComponent("Text1"));
  }
};

// Reads one track at a time and checks chosen glyph or line states at chosen times against
// hand-worked values.
TEST_F(GlyphTracks, EffectsSetEachGlyphAtItsOwnTime) {
  struct TExpect {
    float Time;
    TGlyphUnit Unit;
    std::size_t Index;
    TGlyphState State;
  };
  // Each helper sets one field of a rest state and leaves the others at rest.
  auto opacity = [](float o) {
    TGlyphState s;
    s.Opacity = o;
    return s;
  };
  auto offsetY = [](float y) {
    TGlyphState s;
    s.Offset = {0, y, 0};
    return s;
  };
  auto colour = [](TVector4 c) {
    TGlyphState s;
    s.Color = c;
    s.HasColor = true;
    return s;
  };
  auto scale = [](float k) {
    TGlyphState s;
    s.Scale = {k, k, k};
    return s;
  };
  struct TCase {
    const char *What;
    const char *Track;
    float Duration;
    std::vector<TExpect> Expect;
  };
  // A default TGlyphState is what an untouched glyph or line must equal.
  const TGlyphState rest;
  using enum TGlyphUnit;
  const TCase cases[] = {
      {"typewriter: glyph i appears at 0.5 + 0.1 i, spaces and lines counted in reading order",
       "track Text1.Glyphs.Opacity stagger 0.1\n key 0 0\n key 0.5 1 hold\nend",
       0.5f + 0.1f * 8,
       {{0.49f, guGlyph, 0, opacity(0)},
        {0.5f, guGlyph, 0, opacity(1)},
        {0.75f, guGlyph, 2, opacity(1)},
        {0.75f, guGlyph, 3, opacity(0)},
        {1.25f, guGlyph, 7, opacity(1)},
        {1.25f, guGlyph, 8, opacity(0)},
        {1.31f, guGlyph, 8, opacity(1)}}},
      {"rise-in of glyphs 1 to 3, the rest untouched",
       "track Text1.Glyphs.Offset range 1 to 3 stagger 0.25\n key 0 (0, -1, 0)\n key 1 (0, 0, 0)\nend",
       1.5f,
       {{0.5f, guGlyph, 0, rest},
        {0.5f, guGlyph, 1, offsetY(-0.5f)},
        {0.5f, guGlyph, 2, offsetY(-0.75f)},
        {0.5f, guGlyph, 3, offsetY(-1)},
        {0.5f, guGlyph, 4, rest},
        {1.5f, guGlyph, 3, offsetY(0)}}},
      {"per-letter colour: each glyph a second behind the one before",
       "track Text1.Glyphs.Color stagger 1\n key 0 #FF0000\n key 1 #0000FF\nend",
       9,
       {{1, guGlyph, 0, colour({0, 0, 1, 1})},
        {1, guGlyph, 1, colour({1, 0, 0, 1})},
        {2.5f, guGlyph, 2, colour({0.5f, 0, 0.5f, 1})},
        {2.5f, guGlyph, 8, colour({1, 0, 0, 1})}}},
      {"lines scale as a whole; a number scales all three axes",
       "track Text1.Lines.Scale range 1 stagger 2\n key 0 0\n key 1 1\nend",
       1,
       {{0.5f, guLine, 0, rest}, {0.5f, guLine, 1, scale(0.5f)}, {0.5f, guGlyph, 6, rest}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    // The title file is the tree followed by an animation section holding the single track.
    TTitle title = ReadTitle(Tree + "animation\n" + c.Track + "\nend\n", "glyphs.title");
    // The duration runs to the last staggered glyph's end. For example, 0.5 + 0.1*8 = 1.3 for nine
    // glyphs, and 8 + 1 = 9 in the colour case.
    EXPECT_FLOAT_EQ(title.Animation.Duration(), c.Duration);
    for (const TExpect &e : c.Expect) {
      // Apply writes into the text's states, which are read straight afterwards for that unit.
      title.Animation.Apply(e.Time);
      const std::span<TGlyphState> states = Text(title).GlyphStates(e.Unit);
      ASSERT_LT(e.Index, states.size());
      const TGlyphState &s = states[e.Index];
      SCOPED_TRACE("at " + std::to_string(e.Time) + " s, number " + std::to_string(e.Index));
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(s.Offset[k], e.State.Offset[k], 1e-5f);
        EXPECT_NEAR(s.Scale[k], e.State.Scale[k], 1e-5f);
      }
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(s.Color[k], e.State.Color[k], 1e-5f);
      EXPECT_EQ(s.HasColor, e.State.HasColor);
      EXPECT_NEAR(s.Opacity, e.State.Opacity, 1e-5f);
    }
  }
}

TEST_F(GlyphTracks, GlyphsCountInReadingOrder) {
  TTitle title = ReadTitle(Tree + "animation\n track Text1.Glyphs.Opacity key 0 1 end\nend\n", "order.title");
  TGLShapedText &text = Text(title);
  // The two lines give nine glyphs, five plus four, so the line break is not a glyph.
  ASSERT_EQ(text.AnimatedCount(TGlyphUnit::guGlyph), 9u);
  EXPECT_EQ(text.AnimatedCount(TGlyphUnit::guLine), 2u);
  // Left to right in the first line, right to left in the Hebrew one: its first letter is the
  // rightmost.
  for (std::size_t i = 0; i + 1 < 9; ++i) {
    // The pair (4, 5) crosses from the first line to the second, so its X positions are not
    // compared.
    if (i == 4)
      continue;
    const double x = text.Layout().Glyphs[text.LayoutIndex(i)].X;
    const double next = text.Layout().Glyphs[text.LayoutIndex(i + 1)].X;
    // LayoutIndex maps an animated glyph number to its layout glyph. X must rise along the first
    // line and fall along the second.
    EXPECT_EQ(i < 4 ? x < next : x > next, true) << "glyph " << i;
  }
}

// Tracks 0 to 3 write 0.5 and track 4 writes 0.25. Glyph 0 gets 0.25 because the last track still
// starts within the budget, and the last glyph keeps 0.5 because that track runs out before
// reaching it.
TEST_F(GlyphTracks, StatesPastTheFrameBudgetStayAtRestWithOneWarning) {
  // Five tracks over a text of 60,000 glyphs ask for more states than a frame may set.
  std::string tree = Tree;
  // The seven characters of 'Hello' with its quotes are replaced, which leaves 60,000 glyphs plus
  // the four of the second line.
  tree.replace(tree.find("'Hello'"), 7, "'" + std::string(60000, 'x') + "'");
  std::string section = "animation\n";
  for (int i = 0; i < 5; ++i)
    section += std::string(" track Text1.Glyphs.Opacity key 0 ") + (i < 4 ? "0.5" : "0.25") + " end\n";
  std::vector<std::string> warnings;
  // The old handler is kept and restored once the frames are applied, so the warnings are captured
  // only for this title.
  const TEngineWarningHandler old = SetEngineWarningHandler([&](const std::string &m) { warnings.push_back(m); });
  TTitle title = ReadTitle(tree + section + "end\n", "many.title");
  title.Animation.Apply(0);
  // A second frame must not add a second warning.
  title.Animation.Apply(1);
  SetEngineWarningHandler(old);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "many.title: glyph tracks animate more than " + std::to_string(MaxAnimatedGlyphs) +
                             " glyphs a frame; the rest stay at rest");
  const std::span<TGlyphState> states = Text(title).GlyphStates(TGlyphUnit::guGlyph);
  // 60,000 + 4 = 60,004 states.
  ASSERT_EQ(states.size(), 60004u);
  EXPECT_EQ(states[0].Opacity, 0.25f) << "the last track starts within the budget";
  EXPECT_EQ(states.back().Opacity, 0.5f) << "and is cut where it runs out";
}

} // namespace

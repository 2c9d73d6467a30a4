/*
 * Tests ReadTitle, which builds a title's object tree with field uses filled in and reads the
 * animation section's fields, segments, tracks, orbits and looks into an animation applied by
 * time. The tests check objects after reading and after Apply at chosen times, and that a frame
 * depends on its time alone. They check that settings replace field defaults or are refused, and
 * that faults are reported as file:line:column with what was expected. They also check that
 * oversize key lists and track lists are cut with one warning, and that every prefix of a title is
 * either read or refused.
 */
#include "animation/title_reader.h"

#include "geometry/coordinates.h"
#include "materials/color.h"
#include "objects/space_text.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "tests/animation/title_scene.h"
#include "tests/support/warning_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Lines 1-15: the object tree; the animation section starts on line 16.
const std::string Tree = R"(object Title: TTitleTestRoot
  object Stage: TGLStage
    object Light1: TGLLightSource
      Diffuse.Color = ${accent}
    end
    object Camera1: TGLCamera
      Position.Z = 10
    end
    object Cube1: TCube
      Position.X = ${offset}
    end
    object Text1: TSpaceText
      Text = ${name}
    end
  end
end
)";

// Each field is declared before its first use, as the reader requires. The keys end at 3 while
// Duration is 6, the end of both the orbit and the hold segment. The orbit and the look are not
// counted among the six tracks.
const std::string Section = R"(animation
  field text name 'Hello'
  field colour accent #FF8000
  field number offset 1 min -5 max 5
  field number speed 90 min 0 max 360
  segment intro 0 2
  segment hold 2 6
  track Camera1.Position
    key 0 (0, 2, 10)
    key 2 (0, 2, 4) ease-out // arrives slowly
  end
  track Camera1.FocalLength
    key 0 50
    key 1 ${offset} cubic-bezier(0.3, 0, 0.7, 1)
  end
  track Cube1.Material.FrontProperties.Diffuse
    key 0 ${accent}
    key 2 (0, 0, 1) linear
  end
  track Text1.Text
    key 0 ${name}
    key 3 'Bye '#201
  end
  track Camera1.TargetObject
    key 0 nil
    key 1 Text1
  end
  track Cube1.Visible
    key 0 False
    key 1.5 True
  end
  orbit Cube1 around Text1 rate ${speed} from 2 to 6
  look Text1 at Camera1
end
)";

// Dereferences the cast unchecked, so callers must name a component that exists and has class T.
template <class T> T &Find(const TTitle &title, const char *name) {
  return *dynamic_cast<T *>(title.Root->FindComponent(name));
}

class TitleReader : public testing::Test {
protected:
  void SetUp() override { RegisterTitleTestClasses(); }
};

TEST_F(TitleReader, ReadsTheTreeWithItsFieldsAndAnimatesIt) {
  TTitle title = ReadTitle(Tree + Section, "hello.title");
  auto &text = Find<TSpaceText>(title, "Text1");
  auto &camera = Find<TGLCamera>(title, "Camera1");
  EXPECT_EQ(text.Text(), "Hello");
  EXPECT_EQ(Find<TGLLightSource>(title, "Light1").Diffuse().ColorVector(), (TVector4{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(Find<TGLBaseSceneObject>(title, "Cube1").Position().X(), 1);
  EXPECT_EQ(title.Animation.Tracks().size(), 6u);
  EXPECT_EQ(title.Animation.Duration(), 6);
  ASSERT_EQ(title.Animation.Segments().size(), 2u);

  title.Animation.Apply(1);
  // At time 1, halfway through the move from Z 10 to 4, the ease-out on the key at 2 gives
  // progress 0.684643, so Z is 10 - 6 * 0.684643.
  EXPECT_NEAR(camera.Position().Z(), 10 - 6 * 0.684643f, 1e-4f) << "CSS's ease-out at half time";
  EXPECT_EQ(camera.FocalLength(), 1) << "the last key's value, from the field";
  // Reference and boolean tracks switch at their keys: at 1 the target is already Text1, while
  // Visible stays False until 1.5.
  EXPECT_EQ(camera.TargetObject(), &text);
  EXPECT_FALSE(Find<TGLBaseSceneObject>(title, "Cube1").Visible());
  title.Animation.Apply(3);
  // By 3 the last text key is reached, its #201 appending byte 201 after 'Bye '.
  EXPECT_EQ(text.Text(), "Bye \xC9");
  EXPECT_TRUE(Find<TGLBaseSceneObject>(title, "Cube1").Visible());
  const TVector4 &look = text.Direction().Values(); // from the origin to the camera at (0, 2, 4)
  // The look turns Text1 toward the camera, which after its last key at 2 stays at (0, 2, 4),
  // giving (0, 2, 4) / sqrt(20).
  EXPECT_NEAR(look[0], 0, 1e-5f);
  EXPECT_NEAR(look[1], 2 / std::sqrt(20.0f), 1e-5f);
  EXPECT_NEAR(look[2], 4 / std::sqrt(20.0f), 1e-5f);
}

// A camera that moves while it looks at a cube, with a tilted Up, and a light that orbits:
// whatever was drawn before, the objects stand at a time where that time alone puts them.
TEST_F(TitleReader, AFrameDependsOnItsTimeAlone) {
  // Both motions begin after time 0: the look at 0.5 and the orbit at 1.
  const std::string title = R"(object Title: TTitleTestRoot
  object Stage: TGLStage
    object Light1: TGLLightSource
      Position.X = 1
      Position.Y = 2
      Position.Z = 3
    end
    object Camera1: TGLCamera
      Up.X = 0.3
    end
    object Cube1: TCube
    end
  end
end
animation
  track Camera1.Position
    key 0 (0, 2, 10)
    key 2 (6, -3, 4)
  end
  look Camera1 at Cube1 from 0.5
  orbit Light1 around Cube1 rate 90 from 1
end
)";
  // Takes the camera's direction and up and the light's position, the values the look and orbit
  // change, each as four components.
  auto state = [](const TTitle &t) {
    return std::array{Find<TGLBaseSceneObject>(t, "Camera1").Direction().Values(),
                      Find<TGLBaseSceneObject>(t, "Camera1").Up().Values(),
                      Find<TGLBaseSceneObject>(t, "Light1").Position().Values()};
  };
  TTitle stepped = ReadTitle(title, "steps.title");
  const auto atRead = state(stepped);
  // Applies 21 frames, from 0 to 2 in steps of 0.1, each one after the last.
  for (int frame = 0; frame <= 20; ++frame)
    stepped.Animation.Apply(frame * 0.1f);
  TTitle jumped = ReadTitle(title, "jump.title");
  // A fresh read applied straight at 2 must match the stepped one, showing that no state carries
  // over from frame to frame.
  jumped.Animation.Apply(2);
  const auto a = state(stepped), b = state(jumped);
  for (std::size_t v = 0; v < a.size(); ++v)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(a[v][i], b[v][i], 1e-5f) << "value " << v << " component " << i << " after 21 frames";
  stepped.Animation.Apply(0.2f); // back before both motions
  // At 0.2 neither the look nor the orbit has begun, so the values must equal those right after
  // reading.
  const auto back = state(stepped);
  for (std::size_t v = 0; v < a.size(); ++v)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(back[v][i], atRead[v][i], 1e-6f) << "value " << v << " component " << i << " back at 0.2 s";
}

TEST_F(TitleReader, SettingsReplaceDefaultsEverywhere) {
  // accent takes the r,g,b form. Each setting replaces its field's default in the tree and in the
  // keys alike.
  const std::vector<TFieldSetting> settings{ParseFieldSetting("name=World"), ParseFieldSetting("accent=0,0,1"),
                                            ParseFieldSetting("offset=-2")};
  TTitle title = ReadTitle(Tree + Section, "hello.title", settings);
  EXPECT_EQ(Find<TSpaceText>(title, "Text1").Text(), "World");
  EXPECT_EQ(Find<TGLLightSource>(title, "Light1").Diffuse().ColorVector(), (TVector4{0, 0, 1, 1}));
  EXPECT_EQ(Find<TGLBaseSceneObject>(title, "Cube1").Position().X(), -2);
  title.Animation.Apply(0);
  EXPECT_EQ(Find<TSpaceText>(title, "Text1").Text(), "World") << "the key's use took the setting too";
}

// Each case is a title made of the tree above and the given section (line 16 on), or a tree
// of its own when the case names one.
TEST_F(TitleReader, RefusesBadInputWithItsPlaceAndWhatWasExpected) {
  struct Case {
    const char *what;
    const char *section;
    // Counted within the section, 1 being its first line. The column is that of the token the
    // reader stopped at.
    int line, column;
    const char *message;
    // Null means the shared Tree above.
    const char *tree = nullptr;
    bool inTree = false; // line counts from the file's start, not from the section's
  };
  const char *minimal =
      "object Title: TTitleTestRoot\n  object Stage: TGLStage\n    object Cube1: TCube\n    end\n  end\nend\n";
  // Declares the three fields that the tree cases' uses need.
  const char *fields = "animation\n field text name 'x'\n field colour accent #000000\n field number offset 0\nend\n";
  // Text1 shows 'Hi': two glyphs on one line, which the range cases run past.
  const char *shaped = "object Title: TTitleTestRoot\n  object Stage: TGLStage\n    object Text1: TGLShapedText\n"
                       "      Text = 'Hi'\n    end\n    object Cube1: TCube\n    end\n  end\nend\n";
  const Case cases[] = {
      {"unknown object", "animation\n  track Nobody.Position\n    key 0 (0, 0, 0)\n  end\nend", 2, 9,
       "unknown object 'Nobody'", minimal},
      {"unknown property", "animation\n  track Cube1.Positon\n    key 0 (0, 0, 0)\n  end\nend", 2, 15,
       "unknown property 'Positon' of Cube1 (TCube)", minimal},
      {"number for a vector", "animation\n track Cube1.Position\n  key 0 5\n end\nend", 3, 9,
       "a value of the wrong type; expected a vector (x, y, z)", minimal},
      {"string for a colour", "animation\n track Cube1.Material.FrontProperties.Diffuse\n  key 0 'red'\n end\nend", 3,
       9, "a value of the wrong type; expected a colour", minimal},
      {"word for a boolean", "animation\n track Cube1.Visible\n  key 0 yes\n end\nend", 3, 9,
       "a value of the wrong type; expected True or False", minimal},
      {"unknown enumeration", "animation\n track Cube1.Material.BlendingMode\n  key 0 bmSome\n end\nend", 3, 9,
       "a value of the wrong type; expected one of: bmOpaque, bmTransparency, bmAdditive", minimal},
      {"zero direction", "animation\n track Cube1.Up\n  key 0 (0, 1, 0)\n  key 1 (0, 0, 0)\n end\nend", 4, 9,
       "a direction of zero length", minimal},
      {"unknown reference", "animation\n track Cube1.Material.MaterialLibrary\n  key 0 Stage\n end\nend", 3, 9,
       "a value of the wrong type; expected the name of a TGLAbstractMaterialLibrary or nil", minimal},
      {"keys out of order", "animation\n track Cube1.Position.X\n  key 1 0\n  key 0.5 1\n end\nend", 4, 7,
       "keys out of time order: 0.5 s comes after 1 s", minimal},
      {"keys at one time", "animation\n track Cube1.Position.X\n  key 1 0\n  key 1 1\n end\nend", 4, 7,
       "keys out of time order", minimal},
      {"unknown easing", "animation\n track Cube1.Position.X\n  key 1 0 ease-sideways\n end\nend", 3, 11,
       "unknown easing 'ease-sideways'; expected one of: hold, linear", minimal},
      {"bezier outside", "animation\n track Cube1.Position.X\n  key 1 0 cubic-bezier(1.5, 0, 0, 1)\n end\nend", 3, 11,
       "cubic-bezier's x1 and x2 must lie within 0..1", minimal},
      {"no keys", "animation\n track Cube1.Position.X\n end\nend", 2, 8, "the track of Cube1.Position.X has no key",
       minimal},
      {"unknown statement", "animation\n tracks Cube1.Position.X\nend", 2, 2,
       "expected field, segment, track, orbit, look or end, found 'tracks'", minimal},
      {"no end", "animation\n track Cube1.Position.X\n  key 0 1\n", 4, 1,
       "expected key or end, found the end of the file", minimal},
      {"after the end", "animation\nend\nobject", 3, 1, "expected nothing after the animation section's end", minimal},
      {"unterminated string", "animation\n field text name 'Hello\nend", 2, 18, "expected ' to end the string",
       minimal},
      {"segment backwards", "animation\n segment hold 5 2\nend", 2, 17, "expected the segment's end after its start",
       minimal},
      {"segment twice", "animation\n segment hold 1 2\n segment hold 3 4\nend", 3, 10,
       "the segment 'hold' is declared twice", minimal},
      {"field twice", "animation\n field number a 1\n field text a 'x'\nend", 3, 13, "the field 'a' is declared twice",
       minimal},
      {"default out of limits", "animation\n field number a 11 min 0 max 10\nend", 2, 17,
       "the default of 'a': expected a number within 0..10", minimal},
      {"default not a choice", "animation\n field choice a c (x, y)\nend", 2, 17,
       "the default of 'a': expected one of: x, y", minimal},
      {"unknown field type", "animation\n field date a 1\nend", 2, 8, "expected a field type", minimal},
      {"field used before declared",
       "animation\n track Cube1.Position.X\n  key 0 ${later}\n end\n field number later 1\nend", 3, 9,
       "unknown field 'later'", minimal},
      {"orbit of a non-node", "animation\n orbit Stage around Cube1 rate 5\nend", 2, 8, "'Stage' has no Position",
       minimal},
      {"orbit without rate", "animation\n orbit Cube1 around Stage\nend", 3, 1, "expected 'rate'", minimal},
      {"orbit axis of zero length", "animation\n orbit Cube1 around Cube1 rate 1 axis (0, 0, 0)\nend", 2, 39,
       "expected the axis as (x, y, z), not of zero length", minimal},
      {"look backwards", "animation\n look Cube1 at Cube1 from 3 to 1\nend", 2, 32,
       "expected the motion's end after its start", minimal},
      {"unknown field in the tree", fields, 10, 12, "unknown field 'offse'",
       "object Title: TTitleTestRoot\n object Stage: TGLStage\n  object Cube1: TCube\n"
       "   Position.X = 1\n  end\n end\nend\n\n\n       X = ${offse}\n",
       true},
      {"description fault keeps its line", fields, 4, 4, "unknown property",
       "object Title: TTitleTestRoot\n object Stage: TGLStage\n  object Cube1: TCube\n   Positio.X = ${offset}\n"
       "  end\n end\nend\n",
       true},
      {"unknown class", fields, 1, 1, "", "object Title: TNoSuchRoot\nend\n", true},
      {"glyph range past the text", "animation\n track Text1.Glyphs.Offset range 0 to 5\n  key 0 (0, 0, 0)\n end\nend",
       2, 28, "the range 0 to 5 is past the text: Text1 has 2 glyphs (0 to 1)", shaped},
      {"line range past the text", "animation\n track Text1.Lines.Opacity range 1\n  key 0 1\n end\nend", 2, 28,
       "the range 1 to 1 is past the text: Text1 has 1 lines (0 to 0)", shaped},
      {"glyph range backwards", "animation\n track Text1.Glyphs.Offset range 1 to 0\n  key 0 (0, 0, 0)\n end\nend", 2,
       39, "expected the range's last index at or after its first", shaped},
      {"glyph index not whole", "animation\n track Text1.Glyphs.Offset range 0.5\n  key 0 (0, 0, 0)\n end\nend", 2, 34,
       "expected the range's first index, a whole number", shaped},
      {"negative stagger", "animation\n track Text1.Glyphs.Offset stagger -1\n  key 0 (0, 0, 0)\n end\nend", 2, 36,
       "expected the stagger within 0..3600 seconds", shaped},
      {"stagger not a number", "animation\n track Text1.Glyphs.Offset stagger fast\n  key 0 (0, 0, 0)\n end\nend", 2,
       36, "expected the stagger, seconds from one glyph or line to the next, found 'fast'", shaped},
      {"unknown glyph property", "animation\n track Text1.Glyphs.Colour\n  key 0 #FF0000\n end\nend", 2, 21,
       "unknown glyph property 'Colour' of Text1.Glyphs; expected one of: Offset, Scale, Color, Opacity", shaped},
      {"glyphs without a property", "animation\n track Text1.Glyphs\n  key 0 1\n end\nend", 2, 14,
       "expected a glyph property after 'Text1.Glyphs': Offset", shaped},
      {"glyph value of the wrong type", "animation\n track Text1.Glyphs.Opacity\n  key 0 (1, 1, 1)\n end\nend", 3, 9,
       "a value of the wrong type; expected a number", shaped},
      {"stagger on a property", "animation\n track Cube1.Position stagger 0.1\n  key 0 (0, 0, 0)\n end\nend", 2, 23,
       "range and stagger are for the glyphs or lines of a text", shaped},
      {"glyphs of a cube", "animation\n track Cube1.Glyphs.Offset\n  key 0 (0, 0, 0)\n end\nend", 2, 14,
       "unknown property 'Glyphs' of Cube1 (TCube)", shaped},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tree = c.tree ? c.tree : Tree;
    const std::string text = tree + c.section;
    const int line = c.line + (c.inTree ? 0 : static_cast<int>(std::count(tree.begin(), tree.end(), '\n')));
    try {
      ReadTitle(text, "bad.title");
      ADD_FAILURE() << "read";
    } catch (const ETitleError &e) {
      EXPECT_EQ(e.At().Line, line) << e.Message();
      EXPECT_EQ(e.At().Column, c.column) << e.Message();
      // What is the message alone; Message adds the bad.title:line:column: prefix checked next.
      EXPECT_EQ(e.What().rfind(c.message, 0), 0u) << e.Message();
      EXPECT_EQ(e.Message().rfind("bad.title:" + std::to_string(line) + ":" + std::to_string(c.column) + ": ", 0), 0u);
    }
  }
}

TEST_F(TitleReader, RefusesSettingsTheTitleDoesNotDeclareOrAccept) {
  struct Case {
    const char *setting;
    const char *message;
  };
  // An unknown name lists the declared fields in declaration order. A refused value is named with
  // its text and the field's check, such as offset's limits -5..5.
  const Case cases[] = {
      {"nmae=x", "--set nmae: the title declares no field 'nmae'; it declares name, accent, offset, speed"},
      {"offset=6", "--set offset=6: expected a number within -5..5"},
      {"accent=red", "--set accent=red: expected a colour as #RRGGBB"},
      {"speed=fast", "--set speed=fast: expected a number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setting);
    const std::vector<TFieldSetting> settings{ParseFieldSetting(c.setting)};
    try {
      ReadTitle(Tree + Section, "t.title", settings);
      ADD_FAILURE() << "read";
    } catch (const EFieldSetting &e) {
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
    }
  }
  const std::vector<TFieldSetting> any{ParseFieldSetting("a=b")};
  EXPECT_THROW(ReadTitle("object Title: TTitleTestRoot\nend\n", "t.title", any), EFieldSetting)
      << "a title without an animation section declares no fields";
}

TEST_F(TitleReader, CutsTracksAndKeysPastTheirBudgetsWithOneWarning) {
  TWarningCapture capture;
  std::vector<std::string> &warnings = capture.Lines;
  // Title.Tag gets two tracks, the first with MaxTrackKeys + 5 keys at times 0, 1, 2 and so on.
  std::string keys = "animation\n track Title.Tag\n";
  for (std::size_t i = 0; i < MaxTrackKeys + 5; ++i)
    keys += "  key " + std::to_string(i) + " " + std::to_string(i) + "\n";
  keys += " end\n track Title.Tag\n  key 0 0\n  key 1 1\n";
  // Times start at 2 so they stay after the keys at 0 and 1; this track also runs 5 keys over.
  for (std::size_t i = 0; i < MaxTrackKeys + 5; ++i)
    keys += "  key " + std::to_string(i + 2) + " 0\n";
  keys += " end\nend\n";
  const TTitle cut = ReadTitle("object Title: TTitleTestRoot\nend\n" + keys, "many.title");
  ASSERT_EQ(cut.Animation.Tracks().size(), 2u);
  EXPECT_EQ(cut.Animation.Tracks()[0].Track.KeyCount(), MaxTrackKeys);
  EXPECT_EQ(cut.Animation.Tracks()[1].Track.KeyCount(), MaxTrackKeys);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "many.title:" + std::to_string(MaxTrackKeys + 5) + ": more than " +
                             std::to_string(MaxTrackKeys) + " keys in a track; the rest are left out");

  warnings.clear();
  std::string tracks = "animation\n";
  // Each track sits whole on one line, so key and end need no line breaks of their own.
  for (std::size_t i = 0; i < MaxTitleTracks + 3; ++i)
    tracks += " track Title.Tag key 0 " + std::to_string(i) + " end\n";
  const TTitle many = ReadTitle("object Title: TTitleTestRoot\nend\n" + tracks + "end\n", "many.title");
  // MaxTitleTracks + 3 tracks are cut to MaxTitleTracks, again with one warning.
  EXPECT_EQ(many.Animation.Tracks().size(), MaxTitleTracks);
  EXPECT_EQ(warnings.size(), 1u);
}

// Whatever a title is cut down to, reading it ends in a title or an error, never a crash.
TEST_F(TitleReader, EveryPrefixOfATitleIsReadOrRefused) {
  const std::string text = Tree + Section;
  // Lengths run from 0, an empty text, to the whole title, cutting mid-token as well as mid-line.
  for (std::size_t length = 0; length <= text.size(); ++length) {
    // An ETitleError is an accepted refusal. EFieldSetting cannot arise with no settings given,
    // and any other exception escapes and fails the test.
    try {
      ReadTitle(std::string_view(text).substr(0, length), "cut.title");
    } catch (const ETitleError &) {
    } catch (const EFieldSetting &) {
      ADD_FAILURE() << "no setting was given, at length " << length;
    }
  }
}

} // namespace

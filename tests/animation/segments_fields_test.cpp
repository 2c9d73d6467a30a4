/*
 * Tests the title clock and the field helpers. The clock maps playing time to title time, looping
 * a hold segment until it is released and then playing on from where the release left it. The
 * field helpers read typed values from text, split name=value settings, and replace ${name} uses
 * in an object description with literals. Each check compares a result with a worked number or
 * with the start of an expected message.
 */
#include "animation/fields.h"
#include "animation/segments.h"

#include <gtest/gtest.h>

namespace {

// With the hold 2..6, playing time before 6 is title time, and later times wrap into the segment:
// 7.5 gives 2 + (7.5 - 2) mod 4 = 3.5, and 14.5 gives 2 + 12.5 mod 4 = 2.5.
TEST(TitleClock, LoopsTheHoldUntilReleasedThenPlaysOn) {
  TTitleClock clock(TSegment{"hold", 2, 6});
  struct Case {
    double playing, title;
  };
  const Case looping[] = {{0, 0}, {1, 1}, {5.9, 5.9}, {6, 2}, {7.5, 3.5}, {14.5, 2.5}};
  for (const Case &c : looping)
    EXPECT_NEAR(clock.TitleTime(c.playing), c.title, 1e-9) << c.playing;
  EXPECT_TRUE(clock.Looping());
  clock.Release(15); // title time 3
  EXPECT_FALSE(clock.Looping());
  // From the release on, title time is 3 + (playing - 15), so 30 gives 18.
  const Case released[] = {{15, 3}, {16, 4}, {20, 8}, {30, 18}};
  for (const Case &c : released)
    EXPECT_NEAR(clock.TitleTime(c.playing), c.title, 1e-9) << c.playing;
  clock.Release(40); // a second release changes nothing
  // The offset still comes from the first release: 3 + (41 - 15) = 29.
  EXPECT_NEAR(clock.TitleTime(41), 29, 1e-9);
}

// A release at 1 comes before the loop's end at 6 is ever reached, so 7 stays 7. A clock with no
// segment, a zero-length one or one ending before it starts never loops.
TEST(TitleClock, ReleasedEarlyOrWithoutALoopItIsPlayingTime) {
  TTitleClock early(TSegment{"hold", 2, 6});
  early.Release(1);
  EXPECT_NEAR(early.TitleTime(7), 7, 1e-9);
  for (const TTitleClock &clock :
       {TTitleClock(), TTitleClock(TSegment{"hold", 3, 3}), TTitleClock(TSegment{"x", 5, 1})})
    EXPECT_NEAR(clock.TitleTime(100), 100, 1e-9);
  // FindSegment looks a segment up by name and returns null when none has that name.
  const std::vector<TSegment> segments{{"intro", 0, 2}, {"hold", 2, 6}};
  ASSERT_NE(FindSegment(segments, "hold"), nullptr);
  EXPECT_EQ(FindSegment(segments, "hold")->End, 6);
  EXPECT_EQ(FindSegment(segments, "outro"), nullptr);
}

// Gives every type's member a valid value, a number within 0..10 and a text among the two choices,
// so a refused setting can be checked against an unchanged field.
TField MakeField(TFieldType type) {
  TField field;
  field.Name = "f";
  field.Type = type;
  field.Min = 0;
  field.Max = 10;
  field.Choices = {"plain", "bold"};
  field.Text = "bold";
  field.Number = 5;
  return field;
}

TEST(Fields, SettingsAreReadAndCheckedByType) {
  struct Case {
    TFieldType type;
    const char *text;
    const char *refusal; // "" when taken
  };
  const Case cases[] = {
      {TFieldType::ftNumber, "2.5", ""},
      {TFieldType::ftNumber, "10", ""},
      {TFieldType::ftNumber, "10.5", "expected a number within 0..10"},
      {TFieldType::ftNumber, "-1", "expected a number within 0..10"},
      {TFieldType::ftNumber, "NaN", "expected a finite number"},
      {TFieldType::ftNumber, "five", "expected a number"},
      {TFieldType::ftColor, "#FF8000", ""},
      {TFieldType::ftColor, "#ff800080", ""},
      {TFieldType::ftColor, "1, 0.5, 0", ""},
      {TFieldType::ftColor, "1,2,0", "a colour's red, green, blue and alpha lie within 0..1"},
      {TFieldType::ftColor, "#GG0000", "expected a colour as #RRGGBB"},
      {TFieldType::ftColor, "1,0", "expected a colour as #RRGGBB"},
      {TFieldType::ftColor, "1,0,0,1,1", "expected a colour as #RRGGBB"},
      {TFieldType::ftChoice, "plain", ""},
      {TFieldType::ftChoice, "italic", "expected one of: plain, bold"},
      {TFieldType::ftFont, "DejaVu Sans", ""},
      {TFieldType::ftFont, "", "expected the name of a font family"},
      {TFieldType::ftFont, "Bad\nName", "a font family's name holds no control characters"},
      {TFieldType::ftText, "", ""},
      {TFieldType::ftText, "It's\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << FieldTypeName(c.type) << " " << c.text);
    TField field = MakeField(c.type);
    // The field's literal before setting, compared afterwards to show that a refusal changes
    // nothing.
    const std::string before = DescriptionLiteral(field);
    const std::string why = SetFieldFromText(field, c.text);
    // rfind at 0 checks that the reason starts with the expected refusal. The empty refusal is a
    // prefix of anything, hence the separate empty check for accepted values.
    EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << why;
    if (*c.refusal)
      EXPECT_EQ(DescriptionLiteral(field), before) << "a refused value leaves the field as it was";
    else
      EXPECT_TRUE(why.empty()) << why;
  }
  TField colour = MakeField(TFieldType::ftColor);
  ASSERT_EQ(SetFieldFromText(colour, "#FF8000"), "");
  EXPECT_EQ(colour.Color, (TVector4{1, 128 / 255.0f, 0, 1}));
}

TEST(Fields, ASettingIsANameAnEqualsSignAndAValue) {
  // Only the first '=' splits, so the value keeps its own '='.
  const TFieldSetting setting = ParseFieldSetting("title=a=b");
  EXPECT_EQ(setting.Name, "title");
  EXPECT_EQ(setting.Value, "a=b");
  EXPECT_EQ(ParseFieldSetting("empty=").Value, "");
  // A missing '=', an empty name and an empty text each throw.
  for (const char *bad : {"title", "=value", ""})
    EXPECT_THROW(ParseFieldSetting(bad), EFieldSetting) << bad;
}

TEST(Fields, UsesInTheObjectTreeBecomeWholeDescriptionValuesOnTheSameLines) {
  std::vector<TField> fields(3);
  fields[0].Name = "name";
  fields[0].Text = "It's \xC9!";
  fields[1].Name = "accent";
  fields[1].Type = TFieldType::ftColor;
  fields[1].Color = {1, 0, 0, 1};
  fields[2].Name = "size";
  fields[2].Type = TFieldType::ftNumber;
  fields[2].Number = 0.5;
  // A text becomes a quoted literal with ' doubled and byte 201 written as #201 outside the
  // quotes. A colour becomes a braced hex literal and a number its plain form. A use inside a
  // quoted string is left as it is.
  const std::string text = "  Text = ${name}\n  Diffuse.Color = ${accent}\n  Caption = '${size} stays'\n  X = ${size}";
  EXPECT_EQ(SubstituteFields(text, fields, "t.title"),
            "  Text = 'It''s '#201'!'\n  Diffuse.Color = {0000803F00000000000000000000803F}\n"
            "  Caption = '${size} stays'\n  X = 0.5");

  struct Case {
    const char *text;
    int line, column;
    const char *message;
  };
  // The second case fails at the use, not at the quoted text before it. In the third, a '}' on the
  // next line does not end the use, which is reported from its '$' at column 5.
  const Case cases[] = {{"a\n  X = ${nope}", 2, 7, "unknown field 'nope'"},
                        {"X = 'it''s' + ${size", 1, 15, "expected '}' to end the use of a field"},
                        {"X = ${size\n}", 1, 5, "expected '}'"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      SubstituteFields(c.text, fields, "t.title", {10, 1});
      ADD_FAILURE() << "substituted";
    } catch (const ETitleError &e) {
      EXPECT_EQ(e.At().Line, 9 + c.line);
      EXPECT_EQ(e.At().Column, c.column);
      EXPECT_EQ(e.What().rfind(c.message, 0), 0u) << e.What();
    }
  }
}

} // namespace

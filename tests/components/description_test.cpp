/*
 * Tests writing a component tree as text with WriteDescription and reading it back with
 * CreateFromDescription, or into an existing root with ReadDescription, plus the number formatting
 * beneath them. Every test registers the sample classes in SetUp. TearDown then requires
 * TSample::Alive to be zero, so a component that a read or a failed read leaves behind fails the
 * test. Round-trip tests compare the rewritten text with the first text, and each value bit for
 * bit. Error tests compare the EReadError message, which starts with the line number. Limit tests
 * build their texts from the library's own limit constants.
 */
#include "tests/support/sample_classes.h"

#include "components/description.h"
#include "components/valuetext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

class Description : public ::testing::Test {
protected:
  void SetUp() override { RegisterSampleClasses(); }
  // TearDown runs after the test body's locals are gone, so a nonzero count here means something
  // outlived its owner or its failed read.
  void TearDown() override { EXPECT_EQ(TSample::Alive, 0) << "a component leaked"; }
};

// The 256 characters 0 to 255 in order, including NUL, the quote and bytes above 127, so the
// writer's quoting and #n codes are tested on every byte.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  return bytes;
}

// Floats are compared by their bits: == would call -0.0 equal to 0.0 and call a NaN unequal to
// itself, and neither the sign of zero nor a NaN payload would be checked.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }

TEST_F(Description, EveryPropertyKindRoundTripsBitForBit) {
  TSample form(nullptr);
  form.SetName("Form1");
  auto *a = form.CreateComponent<TSample>();
  a->SetName("A");
  auto *b = form.CreateComponent<TSample>();
  b->SetName("B");
  // B is owned by the form but parented to A, so ownership and the written nesting are separate;
  // the read tree keeps both, as the checks below show.
  b->SetParentComponent(a); // written inside A's block
  auto *c = form.CreateComponent<TSample>();
  c->SetName("Inf"); // a name that is also a number word

  b->SetPartner(c); // a reference to a component written after it
  b->SetCount(std::numeric_limits<int32_t>::min());
  b->SetBig(std::numeric_limits<int64_t>::max());
  b->SetSmall(255);
  b->SetSize(-0.0f);
  b->SetRatio(std::bit_cast<double>(0xFFF0000000000123ull)); // a NaN with a payload
  b->SetCaption(AllBytes());                                 // Windows-1251 text: every byte must survive
  b->SetEnabled(false);
  b->SetFruit(TFruit::frPlum);
  b->SetBasket({TFruit::frApple, TFruit::frPlum});
  // The four values include a negative zero, the smallest denormal and a NaN with a payload. They
  // are written as raw bytes in hexadecimal, as the next test shows, so none of them depends on
  // decimal formatting.
  b->Position().SetValues({1.6f, -0.0f, std::numeric_limits<float>::denorm_min(), std::bit_cast<float>(0x7FC00001u)});
  b->Notes() = {"first", "", "#'"};
  auto &item = dynamic_cast<TSampleItem &>(b->Items().Add());
  item.SetWeight(-7);
  item.SetLabel("it's");
  // The second item keeps its defaults and has nothing to write, yet it must still be read back as
  // an item, making the count 2.
  b->Items().Add();
  a->SetPartner(&form); // the root itself can be referenced
  c->SetTag(-1);

  const std::string text = WriteDescription(form);
  std::unique_ptr<TComponent> read = CreateFromDescription(text);
  // Rewriting the read tree must give the same text, which checks every written property and the
  // order of blocks; the checks below then confirm the values themselves.
  EXPECT_EQ(WriteDescription(*read), text);

  auto &form2 = dynamic_cast<TSample &>(*read);
  EXPECT_EQ(form2.Name(), "Form1");
  // All three components are counted here, B included, although B is written inside A's block.
  ASSERT_EQ(form2.ComponentCount(), 3);
  auto *a2 = dynamic_cast<TSample *>(form2.FindComponent("A"));
  auto *b2 = dynamic_cast<TSample *>(form2.FindComponent("B"));
  auto *c2 = dynamic_cast<TSample *>(form2.FindComponent("Inf"));
  ASSERT_TRUE(a2 && b2 && c2);
  EXPECT_EQ(a2->Children(), std::vector<TSample *>{b2});
  EXPECT_EQ(a2->Partner(), &form2);
  EXPECT_EQ(b2->Partner(), c2);
  EXPECT_EQ(b2->Count(), b->Count());
  EXPECT_EQ(b2->Big(), b->Big());
  EXPECT_EQ(b2->Small(), 255);
  EXPECT_EQ(Bits(b2->Size()), Bits(-0.0f));
  EXPECT_EQ(Bits(b2->Ratio()), Bits(b->Ratio()));
  EXPECT_EQ(b2->Caption(), AllBytes());
  EXPECT_FALSE(b2->Enabled());
  EXPECT_EQ(b2->Fruit(), TFruit::frPlum);
  EXPECT_EQ(b2->Basket(), (TSet<TFruit>{TFruit::frApple, TFruit::frPlum}));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Bits(b2->Position().Values()[i]), Bits(b->Position().Values()[i])) << "component " << i;
  EXPECT_EQ(b2->Notes(), b->Notes());
  ASSERT_EQ(b2->Items().Count(), 2);
  EXPECT_EQ(b2->Items().ItemsAs<TSampleItem>(0).Weight(), -7);
  EXPECT_EQ(b2->Items().ItemsAs<TSampleItem>(0).Label(), "it's");
  EXPECT_EQ(c2->Tag(), -1);
}

// Only values that differ from the defaults are written; Count, Enabled, Fruit and the rest are
// left out. Byte 214 is written as #214 before the quoted ' Fly'. 1.0f has the bits 3F800000 and
// is written low byte first as 0000803F. Notes are written as their count followed by the values.
// Each level is indented by two spaces.
TEST_F(Description, WritesOnlyWhatDiffersInTheReadableForm) {
  TSample form(nullptr);
  form.SetName("Form1");
  auto *cube = form.CreateComponent<TSample>();
  cube->SetName("Cube1");
  cube->SetCaption("\xD6 Fly");
  cube->SetSize(0.2f);
  cube->SetBasket({TFruit::frPear, TFruit::frPlum});
  cube->Position().SetValues({1, 0, 0, 1});
  cube->Notes() = {"n"};
  dynamic_cast<TSampleItem &>(cube->Items().Add()).SetWeight(2);
  // A component without a name is written with its class alone.
  auto *unnamed = form.CreateComponent<TOther>();
  (void)unnamed;
  EXPECT_EQ(WriteDescription(form), "object Form1: TSample\n"
                                    "  object Cube1: TSample\n"
                                    "    Size = 0.2\n"
                                    "    Caption = #214' Fly'\n"
                                    "    Basket = [frPear, frPlum]\n"
                                    "    Position.Coordinates = {0000803F00000000000000000000803F}\n"
                                    "    Items = <\n"
                                    "      item\n"
                                    "        Weight = 2\n"
                                    "      end>\n"
                                    "    Notes = (1 'n')\n"
                                    "  end\n"
                                    "  object TOther\n"
                                    "  end\n"
                                    "end\n");
}

// Each value is formatted and parsed back, and the result must have exactly the same bits, NaN
// payloads and signs of zero included.
TEST_F(Description, NumbersReadBackBitForBit) {
  const float singles[] = {0.0f,
                           -0.0f,
                           0.2f,
                           1.0f / 3,
                           -1e-45f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN(),
                           std::bit_cast<float>(0xFF800001u)};
  for (float value : singles) {
    SCOPED_TRACE(FormatSingle(value));
    // Starting from 1 catches a parse that reports success but leaves the value untouched.
    float back = 1;
    ASSERT_TRUE(ParseSingle(FormatSingle(value), back));
    EXPECT_EQ(Bits(back), Bits(value));
  }
  const double doubles[] = {-0.0,
                            0.1,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            1e300,
                            std::bit_cast<double>(0x7FF0000000000001ull),
                            -std::numeric_limits<double>::infinity()};
  for (double value : doubles) {
    SCOPED_TRACE(FormatDouble(value));
    double back = 1;
    ASSERT_TRUE(ParseDouble(FormatDouble(value), back));
    EXPECT_EQ(Bits(back), Bits(value));
  }
  float single = 0;
  EXPECT_FALSE(ParseSingle("1e39", single));  // overflow is refused
  EXPECT_TRUE(ParseSingle("-1e-60", single)); // underflow means zero, sign kept
  EXPECT_EQ(Bits(single), Bits(-0.0f));
  EXPECT_FALSE(ParseSingle("NaN($7F800000)", single)); // those bits are infinity, not a NaN
}

// A leading + is dropped for integers, decimals, exponents and Inf alike. The comparison goes
// through the rewritten text, so the sign makes no difference to the result.
TEST_F(Description, NumbersReadTheSameWithOrWithoutASign) {
  const char *forms[][2] = {{"Count = +5", "Count = 5"},
                            {"Size = +1.5", "Size = 1.5"},
                            {"Size = +2e3", "Size = 2e3"},
                            {"Size = +Inf", "Size = Inf"}};
  for (const auto &form : forms) {
    SCOPED_TRACE(form[0]);
    const auto withSign = CreateFromDescription(std::string("object Form1: TSample\n  ") + form[0] + "\nend\n");
    const auto without = CreateFromDescription(std::string("object Form1: TSample\n  ") + form[1] + "\nend\n");
    EXPECT_EQ(WriteDescription(*withSign), WriteDescription(*without));
  }
}

// A's Partner names B, which comes later in the text, yet A saw the reference already set when its
// Loaded ran. So references are resolved before any Loaded call, and Loaded runs once on each
// component. Afterwards neither the loading nor the reading state is left on any of them.
TEST_F(Description, ReferencesAreSetBeforeLoadedWhichRunsOnceOnEachComponent) {
  TSample form(nullptr);
  ReadDescription("object Form1: TSample\n"
                  "  Size = 2\n"
                  "  object A: TSample\n"
                  "    Partner = B\n"
                  "  end\n"
                  "  object B: TSample\n"
                  "  end\n"
                  "end\n",
                  form);
  auto *a = dynamic_cast<TSample *>(form.FindComponent("A"));
  auto *b = dynamic_cast<TSample *>(form.FindComponent("B"));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(form.LoadingWhilePropertiesAreRead);
  for (TSample *s : {&form, a, b}) {
    EXPECT_EQ(s->LoadedCalls, 1) << s->Name();
    EXPECT_FALSE(s->HasState(TComponentStateFlag::csLoading)) << s->Name();
    EXPECT_FALSE(s->HasState(TComponentStateFlag::csReading)) << s->Name();
  }
  EXPECT_TRUE(a->PartnerResolvedWhenLoaded);
  EXPECT_EQ(a->Partner(), b);
}

TEST_F(Description, MalformedDescriptionsNameTheLine) {
  struct Case {
    const char *body; // between "object Form1: TSample" on line 1 and "end"
    const char *message;
  };
  const Case cases[] = {
      {"  Count 5\n", "Line 2: expected '=' after property name, found '5'"},
      {"  Colour = 1\n", "Line 2: unknown property Colour of TSample"},
      {"  Position.Q = 1\n", "Line 2: unknown property Position.Q of TSample"},
      {"  Nope.X = 1\n", "Line 2: unknown property Nope of TSample"},
      {"  Position = 1\n", "Line 2: Position is an object: expected one of its properties"},
      {"  Count = 'x'\n", "Line 2: expected an integer for Count, found a string"},
      {"  Count = 99999999999999999999\n",
       "Line 2: integer 99999999999999999999 out of range for Count (-2147483648..2147483647)"},
      {"  Small = 256\n", "Line 2: integer 256 out of range for Small (0..255)"},
      {"  Size = 1e39\n", "Line 2: number 1e39 out of range for Size"},
      {"  Size = 1.2.3\n", "Line 2: malformed number"},
      {"  Enabled = Yes\n", "Line 2: expected True or False for Enabled, found 'Yes'"},
      {"  Fruit = frKiwi\n", "Line 2: unknown value frKiwi for Fruit"},
      {"  Basket = [frPear frPlum]\n", "Line 2: expected ',' or ']' in set Basket, found 'frPlum'"},
      {"  Basket = [frPear,\n", "Line 3: unknown value end for Basket"},
      {"  Basket = [frPear, 1]\n", "Line 2: expected set member name in Basket, found '1'"},
      {"  Caption = 'abc\n", "Line 2: unterminated string"},
      {"  Caption = #256\n", "Line 2: character code above 255"},
      {"  Caption = #\n", "Line 2: expected a character code after '#'"},
      {"  Count = @\n", "Line 2: unexpected character '@'"},
      {"  Position.Coordinates = {0000803F 00G0}\n", "Line 2: bad hexadecimal digit 'G' in binary value"},
      {"  Position.Coordinates = {000}\n", "Line 2: odd number of hexadecimal digits in binary value"},
      {"  Position.Coordinates = {00}\n", "Line 2: cannot read Position.Coordinates: Coordinates need 16 bytes"},
      {"  Position.Coordinates = 1\n", "Line 2: expected binary value '{' for Position.Coordinates, found '1'"},
      {"  Notes = (2 'a')\n", "Line 2: cannot read Notes: Expected a string in value list, found the end of the list"},
      {"  Notes = (0 'a')\n", "Line 2: 1 values of Notes were not read"},
      {"  Notes = (1 x)\n", "Line 2: expected a value or ')' in value list, found 'x'"},
      {"  Items = <foo>\n", "Line 2: expected 'item' or '>' in collection Items, found 'foo'"},
      {"  Items = <item Weight = 1\n", "Line 4: expected 'item' or '>' in collection Items, found end of description"},
      {"  Items = <item 1\n", "Line 2: expected property name or 'end' in item of Items, found '1'"},
      {"  Items = <>\n  Items = <>\n", "Line 3: property Items is given twice"},
      {"  Count = 1\n  Size = 2\n  Count = 1\n", "Line 4: property Count is given twice"},
      {"  Position.Coordinates = {0000803F000000000000000000000000}\n"
       "  Position.Coordinates = {0000803F000000000000000000000000}\n",
       "Line 3: property Position.Coordinates is given twice"},
      {"  Items = <item Weight = 1 Weight = 2 end>\n", "Line 2: property Weight is given twice"},
      {"  Name = 'x y'\n", "Line 2: cannot set Name: 'x y' is not a valid component name"},
      {"  Partner = Ghost\n", "Line 2: component Ghost named by Partner does not exist"},
      {"  Partner = O\n  object O: TOther\n  end\n", "Line 2: Partner needs a TSample, but O is a TOther"},
      {"  Partner = 'A'\n", "Line 2: expected a component name for Partner, found a string"},
      {"  object X: TNope\n  end\n", "Line 2: unknown component class TNope"},
      {"  object A: TSample\n  end\n  object A: TOther\n  end\n", "Line 4: duplicate component name A"},
      {"  object Form1: TSample\n  end\n", "Line 2: duplicate component name Form1"},
      {"  object A: TSample\n    Name = 'Form1'\n  end\n", "Line 3: duplicate component name Form1"},
      {"  Name = 'A'\n  object A: TSample\n  end\n", "Line 3: duplicate component name A"},
      {"  object A: TSample\n  end\n  object B: TSample\n    Name = 'A'\n  end\n",
       "Line 5: cannot set Name: A component named A already exists"},
      {"  object A: TSample\n  end\n  Count = 1\n", "Line 4: expected 'object' or 'end', found 'Count'"},
      {"  object A: 5\n", "Line 2: expected class name after ':', found '5'"},
      {"  = 1\n", "Line 2: expected property name, 'object' or 'end', found '='"},
  };
  // Only EReadError is caught, so any other exception type escapes and fails the test.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = std::string("object Form1: TSample\n") + c.body + "end\n";
    try {
      CreateFromDescription(text);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// A count past its limit is refused where it is reached: what follows is never read (here a
// malformed line that would otherwise be the error), so the reader's work stops at the limit.
TEST_F(Description, CountsPastTheirLimitsAreRefusedWhereTheyAreReached) {
  struct Case {
    const char *name;
    std::string text;
    int line;
    std::string message;
  };
  std::string components = "object Form1: TSample\n";
  for (std::size_t i = 0; i <= MaxDescriptionComponents; ++i)
    components += "  object O" + std::to_string(i) + ": TOther\n  end\n";
  std::string items = "object Form1: TSample\n  Items = <";
  for (std::size_t i = 0; i <= MaxDescriptionItems; ++i)
    items += "\n    item\n    end";
  const Case cases[] = {
      {"components", components + "  !\nend\n", 2 + 2 * static_cast<int>(MaxDescriptionComponents),
       "more than " + std::to_string(MaxDescriptionComponents) + " components"},
      {"items", items + "\n    !>\nend\n", 3 + 2 * static_cast<int>(MaxDescriptionItems),
       "more than " + std::to_string(MaxDescriptionItems) + " collection items"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    try {
      CreateFromDescription(c.text);
      ADD_FAILURE() << "read past the limit";
    } catch (const EReadError &e) {
      EXPECT_EQ(e.Message(), "Line " + std::to_string(c.line) + ": " + c.message);
    }
  }
}

TEST_F(Description, MalformedFramesNameTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  std::string deep;
  for (int i = 0; i < 70; ++i)
    deep += "object C" + std::to_string(i) + ": TSample\n";
  const Case cases[] = {
      {"", "Line 1: expected 'object', found end of description"},
      {"\n\nobject Form1: TNope\nend\n", "Line 3: unknown component class TNope"},
      {"object Form1: TSample\n  Count = 1\n",
       "Line 3: expected property name, 'object' or 'end', found end of description"},
      {"object Form1: TSample\nend\nend\n", "Line 3: expected end of description after 'end', found 'end'"},
      {"object Form1.X: TSample\nend\n",
       "Line 1: expected component name or class name after 'object', found 'Form1.X'"},
      {deep, "Line 65: nesting deeper than 64 levels"},
      {"object Form1: TSample\n  Position.Coordinates = {00\n\n", "Line 2: unterminated binary value, expected '}'"},
      {"object Form1: TSample\n  Caption = 'a'#", "Line 2: expected a character code after '#'"},
      // Lines end with CR, LF or CR LF, in any mix.
      {"object Form1: TSample\r  Count = 1\r  Colour = 1\rend\r", "Line 3: unknown property Colour of TSample"},
      {"object Form1: TSample\r\n  Count = 1\r\n  Colour = 1\r\nend\r\n", "Line 3: unknown property Colour of TSample"},
      {"object Form1: TSample\r\n\r\n\n\r  Position.Coordinates = {0000803F00000000\r\n0000000000000000}\r"
       "  Colour = 1\n",
       "Line 7: unknown property Colour of TSample"},
      // Names from the text are shown up to 64 characters.
      {"object Form1: T" + std::string(100000, 'x') + "\nend\n",
       "Line 1: unknown component class T" + std::string(63, 'x') + "..."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      CreateFromDescription(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// Whatever nesting the writer lets through, the reader takes back, and the other way round; a
// collection's block counts as one level below its component's.
TEST_F(Description, TheWriterAndTheReaderCountNestingAlike) {
  struct Case {
    int levels; // blocks from the root down, the root included
    bool items; // the innermost component has a collection
    bool fits;
  };
  const Case cases[] = {
      {MaxDescriptionNesting, false, true},
      {MaxDescriptionNesting + 1, false, false},
      {MaxDescriptionNesting - 1, true, true},
      {MaxDescriptionNesting, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.items ? " levels ending in a collection" : " levels"));
    TSample form(nullptr);
    form.SetName("Form1");
    TSample *inner = &form;
    // The root is level 1, so the loop adds levels 2 up to c.levels, each parented to the one
    // before and all owned by the root. With a collection, the innermost level plus its block
    // makes c.levels + 1, which is why MaxDescriptionNesting with items does not fit.
    for (int level = 2; level <= c.levels; ++level) {
      auto *next = form.CreateComponent<TSample>();
      next->SetName("C" + std::to_string(level));
      next->SetParentComponent(inner);
      inner = next;
    }
    if (c.items)
      static_cast<TSampleItem &>(inner->Items().Add()).SetWeight(1);
    std::string text;
    try {
      text = WriteDescription(form);
    } catch (const EFilerError &e) {
      EXPECT_FALSE(c.fits) << "not written: " << e.Message();
      continue;
    }
    EXPECT_TRUE(c.fits) << "written";
    try {
      EXPECT_EQ(WriteDescription(*CreateFromDescription(text)), text);
    } catch (const EReadError &e) {
      ADD_FAILURE() << "written but not read back: " << e.Message();
    }
  }
}

// Reading into an existing root fails at Ghost. Everything the read created is destroyed, and
// Mine, which was there before, is kept. Even the valid Partner = Mine is not set, so references
// are applied only when the whole text reads. The loading state is cleared, and Loaded is never
// called.
TEST_F(Description, FailedReadDestroysWhatItCreatedAndSetsNoReference) {
  TSample form(nullptr);
  form.SetName("Form1");
  auto *mine = form.CreateComponent<TSample>();
  mine->SetName("Mine");
  const char *text = "object Form1: TSample\n"
                     "  Partner = Mine\n"
                     "  object A: TSample\n"
                     "    object B: TSample\n"
                     "      Partner = Ghost\n"
                     "    end\n"
                     "  end\n"
                     "end\n";
  EXPECT_THROW(ReadDescription(text, form), EReadError);
  ASSERT_EQ(form.ComponentCount(), 1); // only the component that was there before
  EXPECT_EQ(form.Components(0), mine);
  EXPECT_EQ(form.Partner(), nullptr); // the valid reference was not set either
  EXPECT_TRUE(form.Children().empty());
  EXPECT_FALSE(form.HasState(TComponentStateFlag::csLoading));
  EXPECT_EQ(form.LoadedCalls, 0);
}

// An existing root must be of the class the text names; the message gives the root's class first
// and the text's class second.
TEST_F(Description, ExistingRootMustBeOfTheNamedClass) {
  TOther other(nullptr);
  try {
    ReadDescription("object Form1: TSample\nend\n", other);
    FAIL();
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message(), "Line 1: expected class TOther, found TSample");
  }
}

// O's Loaded throws because FailLoaded is set. A's Loaded still runs once, and O's loading state
// is still cleared, but the exception is passed out of ReadDescription.
TEST_F(Description, AFailingLoadedStillLetsTheOthersLoad) {
  TSample form(nullptr);
  EXPECT_THROW(ReadDescription("object Form1: TSample\n"
                               "  object O: TOther\n"
                               "    FailLoaded = True\n"
                               "  end\n"
                               "  object A: TSample\n"
                               "  end\n"
                               "end\n",
                               form),
               Exception);
  auto *a = dynamic_cast<TSample *>(form.FindComponent("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LoadedCalls, 1);
  EXPECT_FALSE(form.FindComponent("O")->HasState(TComponentStateFlag::csLoading));
}

// Stranger is not owned by the form, so the writer has no name inside the description to give it
// and refuses with EFilerError.
TEST_F(Description, WritingRefusesAReferenceOutsideTheDescription) {
  TSample form(nullptr), stranger(nullptr);
  stranger.SetName("Stranger");
  form.SetPartner(&stranger);
  EXPECT_THROW(WriteDescription(form), EFilerError);
}

} // namespace

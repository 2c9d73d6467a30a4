/*
 * Tests TFont's defaults, its OnChange notifications, the conversion between point size and pixel
 * height, and Assign. It also reads and writes a font through component descriptions. TFontHolder
 * publishes its font as the sub-object "Font", so descriptions address Font.Name, Font.Charset and
 * so on. The description tests register that class first, so that the reader can find it by name.
 */
#include "components/classregistry.h"
#include "components/description.h"
#include "components/properties.h"
#include "fonts/font.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A component that shows a font, as a form or a text object does. At global scope, so that its
// class name reads as in a description.
class TFontHolder : public TComponent {
public:
  using TComponent::TComponent;
  TFont &Font() { return m_Font; }
  void PublishProperties(TPropertyPublisher &p) override {
    TComponent::PublishProperties(p);
    // Publishing under "Font" makes each font attribute appear in a description as
    // Font.<attribute>.
    p.Object("Font", m_Font);
  }

private:
  TFont m_Font;
};

namespace {

TEST(Font, StartsAsThePlatformDefaultFont) {
  const TFont font;
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  // Height -11 and Size 8 agree at 96 pixels per inch: 8 × 96 / 72 is about 10.67, which rounds to
  // 11.
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Pitch(), TFontPitch::fpDefault);
  EXPECT_TRUE(font.Style().Empty());
}

TEST(Font, EveryChangedAttributeRaisesOnChangeOnceAndAnUnchangedOneNever) {
  struct Case {
    const char *what;
    std::function<void(TFont &)> change;
    int expected;
  };
  // Each case runs on a fresh font; changing Size to 8 leaves Height at -11, so no change is
  // reported.
  const Case cases[] = {
      {"name", [](TFont &f) { f.SetName("Arial"); }, 1},
      {"same name", [](TFont &f) { f.SetName("MS Sans Serif"); }, 0},
      {"empty name is ignored", [](TFont &f) { f.SetName(""); }, 0},
      {"style", [](TFont &f) { f.SetStyle({TFontStyle::fsBold}); }, 1},
      {"charset", [](TFont &f) { f.SetCharset(RUSSIAN_CHARSET); }, 1},
      {"colour", [](TFont &f) { f.SetColor(clRed); }, 1},
      {"height", [](TFont &f) { f.SetHeight(-20); }, 1},
      {"size to a new height", [](TFont &f) { f.SetSize(12); }, 1},
      {"size to the same height", [](TFont &f) { f.SetSize(8); }, 0},
      {"pitch", [](TFont &f) { f.SetPitch(TFontPitch::fpFixed); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TFont font;
    int changes = 0;
    font.OnChange = [&](TPersistent *sender) {
      // OnChange must name the font itself as the sender.
      EXPECT_EQ(sender, &font);
      ++changes;
    };
    c.change(font);
    EXPECT_EQ(changes, c.expected);
  }
}

TEST(Font, SizeAndHeightConvertAtThePixelsPerInch) {
  TFont font;
  font.SetSize(12);
  // 12 points × 96 / 72 gives 16 pixels.
  EXPECT_EQ(font.Height(), -16);
  font.SetHeight(-13); // 9.75 points
  // 13 pixels × 72 / 96 is 9.75 points, which rounds to 10.
  EXPECT_EQ(font.Size(), 10);
  font.SetPixelsPerInch(120);
  // Changing the pixels per inch keeps Height and recomputes Size: 13 × 72 / 120 is 7.8, which
  // rounds to 8.
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.Size(), 8); // 7.8 points
}

TEST(Font, AssignCopiesEveryAttributeWithOneChange) {
  TFont source;
  source.SetName("Comic Sans MS");
  source.SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
  source.SetCharset(RUSSIAN_CHARSET);
  source.SetColor(clBlue);
  source.SetHeight(-30);
  source.SetPitch(TFontPitch::fpVariable);
  TFont font;
  int changes = 0;
  font.OnChange = [&](TPersistent *) { ++changes; };
  // Copying six differing attributes must raise OnChange once in total, not once per attribute.
  font.Assign(&source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.Name(), "Comic Sans MS");
  EXPECT_EQ(font.Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
  EXPECT_EQ(font.Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(font.Color(), clBlue);
  EXPECT_EQ(font.Height(), -30);
  EXPECT_EQ(font.Pitch(), TFontPitch::fpVariable);
  // Assigning an equal font again changes nothing, so no further notification follows.
  font.Assign(&source);
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(font.Assign(nullptr), EConvertError);
}

class FontDescription : public ::testing::Test {
protected:
  // Registering in SetUp lets ReadDescription create or match "TFontHolder" by its class name in
  // every test.
  void SetUp() override { RegisterClass<TFontHolder>(); }
};

TEST_F(FontDescription, CharsetAndColourAreReadAndWrittenByName) {
  TFontHolder holder(nullptr);
  ReadDescription("object Text1: TFontHolder\n"
                  "  Font.Charset = RUSSIAN_CHARSET\n"
                  "  Font.Color = clWindowText\n"
                  "  Font.Height = -11\n"
                  "  Font.Name = 'Comic Sans MS'\n"
                  "  Font.Style = [fsBold, fsItalic]\n"
                  "end\n",
                  holder);
  const TFont &font = holder.Font();
  EXPECT_EQ(font.Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Name(), "Comic Sans MS");
  EXPECT_EQ(font.Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));

  holder.Font().SetColor(clBtnFace);
  // A charset set as a plain number is still written by its name, as the expected text shows.
  holder.Font().SetCharset(77);
  holder.Font().SetHeight(-16);
  // Defaults are left out; Size follows Height and is never written.
  EXPECT_EQ(WriteDescription(holder), "object Text1: TFontHolder\n"
                                      "  Font.Charset = MAC_CHARSET\n"
                                      "  Font.Color = clBtnFace\n"
                                      "  Font.Height = -16\n"
                                      "  Font.Name = 'Comic Sans MS'\n"
                                      "  Font.Style = [fsBold, fsItalic]\n"
                                      "end\n");
}

TEST_F(FontDescription, NumbersStillReadAndUnknownNamesAreRefused) {
  TFontHolder holder(nullptr);
  // Numbers are accepted where names are usual: 204 reads as RUSSIAN_CHARSET, 255 as clRed, and
  // Size 12 sets Height to -16.
  ReadDescription("object Text1: TFontHolder\n  Font.Charset = 204\n  Font.Color = 255\n  Font.Size = 12\nend\n",
                  holder);
  EXPECT_EQ(holder.Font().Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(holder.Font().Color(), clRed);
  EXPECT_EQ(holder.Font().Height(), -16);
  // A colour read as a number is written back by its name.
  EXPECT_NE(WriteDescription(holder).find("Font.Color = clRed\n"), std::string::npos);
  try {
    ReadDescription("object Text1: TFontHolder\n  Font.Charset = KLINGON_CHARSET\nend\n", holder);
    FAIL() << "an unknown name was accepted";
  } catch (const EReadError &error) {
    // The line number points at the line that holds the unknown name, the second of the
    // description.
    EXPECT_EQ(error.Message(), "Line 2: unknown value KLINGON_CHARSET for Font.Charset");
  }
  // A colour name given for the numeric Height property is refused as well.
  EXPECT_THROW(ReadDescription("object Text1: TFontHolder\n  Font.Height = clRed\nend\n", holder), EReadError);
}

} // namespace

// Colours and face properties: what reports and to whom, the "Color" value of descriptions,
// and system colours.
#include "material_fixtures.h"

#include "components/description.h"
#include "components/system_colors.h"
#include "materials/color.h"
#include "materials/face_properties.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// A colour owned by a scene object reports in this order: first it marks the structure changed,
// then it signals the change with itself as the sender.
const TLog kColorReport{"MarkStructureChanged", "SignalChange from TGLColor"};

// Setting a single component to the value it already holds reports nothing. SetColorVector reports
// even when the value is unchanged, InitializeColor never reports, and Assign reports. The
// starting colour is black with alpha 1.
TEST(Color, SettersReportOnlyWhatTheirRuleSays) {
  struct Case {
    const char *name;
    std::function<void(TGLColor &, const TGLColor &other)> change;
    TLog expected;
    TVector4 color;
  };
  const Case cases[] = {
      {"Red to its own value", [](TGLColor &c, const TGLColor &) { c.SetRed(0); }, {}, ColorBlack},
      {"Alpha to its own value", [](TGLColor &c, const TGLColor &) { c.SetAlpha(1); }, {}, ColorBlack},
      {"Green to a new value", [](TGLColor &c, const TGLColor &) { c.SetGreen(0.5f); }, kColorReport, {0, 0.5f, 0, 1}},
      {"Blue to a new value", [](TGLColor &c, const TGLColor &) { c.SetBlue(1); }, kColorReport, {0, 0, 1, 1}},
      {"SetColorVector with the value held", [](TGLColor &c, const TGLColor &) { c.SetColorVector(ColorBlack); },
       kColorReport, ColorBlack},
      {"InitializeColor", [](TGLColor &c, const TGLColor &) { c.InitializeColor(ColorWhite); }, {}, ColorWhite},
      {"Assign", [](TGLColor &c, const TGLColor &other) { c.Assign(&other); }, kColorReport, ColorGray20},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh object for each case keeps the logs of the cases apart.
    TLoggingSceneObject object;
    // The ownerless colour reports to no one. Its current value (Gray20) differs from its initial
    // one (Gray80), so the Assign case shows that the current value is what gets copied.
    TGLColor other(nullptr);
    other.InitializeColor(ColorGray80);
    other.SetColorVector(ColorGray20);
    test.change(object.EdgeColor, other);
    // A colour owned by a scene object marks its display list stale before asking for a repaint.
    EXPECT_EQ(object.Log, test.expected);
    EXPECT_EQ(object.EdgeColor.ColorVector(), test.color);
  }
}

// Assign copies only the current value and leaves the target's own initial colour in place.
// Anything that is not a TGLColor, null included, throws EConvertError and leaves the value as it
// was.
TEST(Color, AssignKeepsTheInitialColorAndRefusesOtherClasses) {
  TGLColor color(nullptr);
  color.InitializeColor(ColorGray80);
  TGLColor source(nullptr);
  source.InitializeColor(ColorGray20);
  color.Assign(&source);
  EXPECT_EQ(color.ColorVector(), ColorGray20);
  EXPECT_EQ(color.InitialColor(), ColorGray80);

  TGLFaceProperties face(nullptr);
  EXPECT_THROW(color.Assign(&face), EConvertError);
  EXPECT_THROW(color.Assign(nullptr), EConvertError);
  EXPECT_EQ(color.ColorVector(), ColorGray20);
}

// A change made under a material reaches the scene object as a single SignalChange sent from the
// material, never as MarkStructureChanged. The same holds for front and back properties, and a
// value set to what it already holds sends nothing.
TEST(Color, ChangeClimbsThroughFacePropertiesAndMaterialToTheSceneObject) {
  struct Case {
    const char *name;
    std::function<void(TGLFaceProperties &)> change;
    std::size_t reports;
  };
  // These ownerless sources report nowhere themselves. The shininess of 7 differs from the default
  // 0, so the assignment has something to report.
  TGLColor red(nullptr);
  red.InitializeColor({1, 0, 0, 1});
  TGLFaceProperties other(nullptr);
  other.SetShininess(7);
  const Case cases[] = {
      {"a colour component", [](TGLFaceProperties &f) { f.Diffuse().SetRed(0.5f); }, 1},
      {"a colour component to its own value", [](TGLFaceProperties &f) { f.Ambient().SetAlpha(1); }, 0},
      {"a whole colour", [&](TGLFaceProperties &f) { f.SetEmission(red); }, 1},
      {"the polygon mode", [](TGLFaceProperties &f) { f.SetPolygonMode(TPolygonMode::pmLines); }, 1},
      {"the polygon mode to its own value", [](TGLFaceProperties &f) { f.SetPolygonMode(TPolygonMode::pmFill); }, 0},
      {"the shininess", [](TGLFaceProperties &f) { f.SetShininess(20); }, 1},
      {"the shininess to its own value", [](TGLFaceProperties &f) { f.SetShininess(0); }, 0},
      {"an assignment", [&](TGLFaceProperties &f) { f.Assign(&other); }, 1},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.name);
    // Each side gets a fresh object, so the expected count holds for front and back alike.
    for (bool front : {true, false}) {
      TLoggingSceneObject object;
      TGLMaterial &material = object.Material;
      test.change(front ? material.FrontProperties() : material.BackProperties());
      // The scene object hears it once, from its material, and its geometry is not rebuilt.
      EXPECT_EQ(object.Log, TLog(test.reports, "SignalChange from TGLMaterial"));
    }
  }
}

// Each colour starts with its current and initial values equal.
TEST(FaceProperties, StartWithTheDefaultMaterialOfOpenGL) {
  TGLFaceProperties face(nullptr);
  const std::pair<const TGLColor &, TVector4> colors[] = {{face.Ambient(), ColorGray20},
                                                          {face.Diffuse(), ColorGray80},
                                                          {face.Specular(), ColorBlack},
                                                          {face.Emission(), ColorBlack}};
  for (const auto &[color, expected] : colors) {
    EXPECT_EQ(color.ColorVector(), expected);
    EXPECT_EQ(color.InitialColor(), expected);
  }
  EXPECT_EQ(face.Shininess(), 0);
  EXPECT_EQ(face.PolygonMode(), TPolygonMode::pmFill);
}

// Assign copies each colour's current value, but not its initial one. InitializeColor on the
// source set both of the source's values, yet the target's ambient initial stays Gray20. The whole
// assignment sends one report, not one per field. Null and a TGLColor are ignored silently, unlike
// TGLColor::Assign, which throws.
TEST(FaceProperties, AssignCopiesValuesButNotDefaultsAndIgnoresOtherSources) {
  TLoggingSceneObject object;
  TGLFaceProperties &face = object.Material.FrontProperties();
  TGLFaceProperties source(nullptr);
  source.Ambient().InitializeColor({0.1f, 0.2f, 0.3f, 0.4f});
  source.Diffuse().SetRed(0.25f);
  source.Specular().SetBlue(1);
  source.Emission().SetGreen(0.75f);
  source.SetShininess(64);
  source.SetPolygonMode(TPolygonMode::pmPoints);

  face.Assign(&source);
  EXPECT_EQ(object.Log, TLog{"SignalChange from TGLMaterial"});
  EXPECT_EQ(face.Ambient().ColorVector(), (TVector4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(face.Ambient().InitialColor(), ColorGray20);
  // Only red was changed on the source's diffuse, so the other components keep Gray80's 0.8.
  EXPECT_EQ(face.Diffuse().ColorVector(), (TVector4{0.25f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(face.Specular().ColorVector(), (TVector4{0, 0, 1, 1}));
  EXPECT_EQ(face.Emission().ColorVector(), (TVector4{0, 0.75f, 0, 1}));
  EXPECT_EQ(face.Shininess(), 64);
  EXPECT_EQ(face.PolygonMode(), TPolygonMode::pmPoints);

  // Clearing the log shows that the two ignored assignments below add nothing to it.
  object.Log.clear();
  TGLColor unrelated(nullptr);
  face.Assign(nullptr);
  face.Assign(&unrelated);
  EXPECT_TRUE(object.Log.empty());
  EXPECT_EQ(face.Shininess(), 64);
}

// Shininess above MaxShininess is clamped to it rather than refused.
TEST(FaceProperties, ShininessStaysWithinTheRangeOpenGLAccepts) {
  TGLFaceProperties face(nullptr);
  face.SetShininess(MaxShininess);
  EXPECT_EQ(face.Shininess(), MaxShininess);
  face.SetShininess(200);
  EXPECT_EQ(face.Shininess(), MaxShininess);
}

TEST(Published, PropertiesAreListedInTheOrderOfTheDescriptionFormat) {
  TGLColor color(nullptr);
  TGLFaceProperties face(nullptr);
  TGLMaterial material(nullptr);
  const std::pair<TPersistent *, std::vector<std::string>> cases[] = {
      {&color, {"Red", "Green", "Blue", "Alpha"}},
      {&face, {"Ambient", "Diffuse", "Emission", "Shininess", "PolygonMode", "Specular"}},
      {&material,
       {"BackProperties", "FrontProperties", "BlendingMode", "MaterialOptions", "Texture", "MaterialLibrary",
        "LibMaterialName"}},
  };
  for (const auto &[object, names] : cases) {
    // ClassName labels each case in the failure output.
    SCOPED_TRACE(object->ClassName());
    TPropertyPublisher publisher;
    object->PublishProperties(publisher);
    std::vector<std::string> published;
    for (const TPropertyInfo &info : publisher.Properties())
      published.push_back(info.Name);
    EXPECT_EQ(published, names);
  }
}

// The lines of a description that carry a "Color" value.
std::vector<std::string> ColorLines(const std::string &text) {
  // Splits the text on '\n', keeps each line that contains "Color = " and strips its leading
  // spaces. A final line without a newline still counts, because npos is treated as the end of the
  // text.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find("Color = ") != std::string::npos)
      lines.push_back(line.substr(line.find_first_not_of(' ')));
    // Stepping past the newline ends the loop once start passes the last character.
    start = end + 1;
  }
  return lines;
}

// A colour is written only when some component differs from its initial value under float ==.
// EdgeColor was initialized to white and holds white, so it stays silent.
TEST(ColorDescription, ColorIsWrittenOnlyWhenItDiffersFromItsInitialValue) {
  TLoggingSceneObject object;
  object.SetName("Cube1");
  object.EdgeColor.InitializeColor(ColorWhite);
  // -0 equals 0 component by component, so it is no difference.
  object.Material.FrontProperties().Specular().SetRed(-0.0f);
  EXPECT_EQ(ColorLines(WriteDescription(object)), std::vector<std::string>{});

  object.EdgeColor.SetRed(0.5f);
  object.Material.BackProperties().Diffuse().SetAlpha(0.25f);
  // The lines come out in publishing order: Material before EdgeColor, and BackProperties before
  // FrontProperties.
  EXPECT_EQ(ColorLines(WriteDescription(object)),
            (std::vector<std::string>{"Material.BackProperties.Diffuse.Color = {CDCC4C3FCDCC4C3FCDCC4C3F0000803E}",
                                      "EdgeColor.Color = {0000003F0000803F0000803F0000803F}"}));
}

// Reading sends no reports, and it restores each component bit for bit.
TEST(ColorDescription, ColorIsReadAsStoredWithoutAReport) {
  TLoggingSceneObject written;
  written.SetName("Cube1");
  written.EdgeColor.SetColorVector({0.1f, -0.0f, 3, 0.5f});
  written.Material.FrontProperties().Emission().SetGreen(1);
  const std::string text = WriteDescription(written);

  TLoggingSceneObject read;
  ReadDescription(text, read);
  EXPECT_EQ(read.Log, TLog{});
  // bit_cast tells -0.0 from 0.0 and catches any rounding that a float == comparison would hide.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(read.EdgeColor.ColorVector()[i]),
              std::bit_cast<uint32_t>(written.EdgeColor.ColorVector()[i]));
  EXPECT_EQ(read.Material.FrontProperties().Emission().ColorVector(), (TVector4{0, 1, 0, 1}));
  // What was read is a value, not a new default: it is written again.
  EXPECT_EQ(WriteDescription(read), text);
}

// The stored colour here is shorter than the four components; reading it throws EFilerError and
// leaves the colour black.
TEST(ColorDescription, AColorOfAnotherSizeIsRefused) {
  TLoggingSceneObject object;
  EXPECT_THROW(ReadDescription("object Cube1: TLoggingSceneObject\n"
                               "  EdgeColor.Color = {0000003F0000803F0000803F}\n"
                               "end\n",
                               object),
               EFilerError);
  EXPECT_EQ(object.EdgeColor.ColorVector(), ColorBlack);
}

// System colours are looked up in a fixed table. An index with no entry, or one past the end,
// gives black. Any other value is read with red in its low byte, so 0x00336699 gives red 0x99 and
// blue 0x33. The alpha argument is passed through as given.
TEST(SystemColorToVector, ResolvesSystemColorsThroughTheFixedScheme) {
  struct Case {
    TColor color;
    float alpha;
    TVector4 expected;
  };
  const Case cases[] = {
      {clBtnFace, 1, {212 / 255.0f, 208 / 255.0f, 200 / 255.0f, 1}},
      {clWindowText, 0.5f, {0, 0, 0, 0.5f}},
      {clWindow, 1, {1, 1, 1, 1}},
      {clInfoBk, 0, {1, 1, 225 / 255.0f, 0}},
      {clHighlight, 1, {10 / 255.0f, 36 / 255.0f, 106 / 255.0f, 1}},
      {SystemColor(25), 1, {0, 0, 0, 1}},  // an index without a colour
      {SystemColor(200), 1, {0, 0, 0, 1}}, // beyond the scheme
      {clRed, 1, {1, 0, 0, 1}},            // plain colours: red in the low byte
      {0x00336699, 1, {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1}},
  };
  for (const Case &test : cases) {
    // The colour is traced in hex so that a failing case can be found in the table.
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(test.color));
    EXPECT_EQ(SystemColorToVector(test.color, test.alpha), test.expected);
  }
}

} // namespace

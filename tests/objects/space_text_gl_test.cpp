// Texts sharing glyph lists through the font manager, on a real Mesa context with a glyph
// service that only counts what it is asked for; and the real title glyphs drawn.
#include "tests/support/offscreen_context.h"
#include "tests/support/scene_fixtures.h"

#include "objects/font_manager.h"
#include "objects/space_text.h"
#include "platform/exception.h"
#include "scene/camera.h"
#include "scene/light_source.h"
#include "scene/proxy_object.h"
#include "scene/stage_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Compiles an empty list for every code and remembers each request; fails while Fail is set.
class TCountingService final : public TGlyphListService {
public:
  bool GenerateLists(const std::string &fontName, TFontStyles, int, int count, unsigned listBase, float,
                     float) override {
    Requests.push_back(fontName);
    if (Fail)
      return false;
    for (int k = 0; k < count; ++k) {
      GL.glNewList(listBase + static_cast<unsigned>(k), GL_COMPILE);
      GL.glEndList();
    }
    return true;
  }
  std::vector<std::string> Requests;
  bool Fail = false;
};

class SpaceTextManager : public OffscreenSuite<16> {
protected:
  void SetUp() override {
    auto service = std::make_unique<TCountingService>();
    m_Service = service.get();
    SetGlyphListService(std::move(service));
    RegisterTestClasses();
  }
  void TearDown() override {
    DiscardFontManager();
    SetGlyphListService(nullptr);
  }

  // Prepares the glyphs of every text as a frame would.
  void Draw(std::initializer_list<TSpaceText *> texts) {
    TRenderContextInfo rci;
    for (TSpaceText *text : texts) {
      text->EnterTransform(rci);
      text->LeaveTransform(rci);
    }
  }

  TCountingService *m_Service = nullptr;
};

TSpaceText &Text(TSceneFixture &f, const std::string &font, const std::string &text) {
  auto &t = f.Add<TSpaceText>();
  t.Font().SetName(font);
  t.Font().SetStyle(TFontStyles{TFontStyle::fsBold});
  t.SetExtrusion(0.2f);
  t.SetText(text);
  return t;
}

} // namespace

TEST_F(SpaceTextManager, SharingAndCounting) {
  struct Case {
    const char *what;
    std::function<void(TSceneFixture &, TSpaceText &, TSpaceText &)> change;
    int entries;
    int refs;
    int requests;
  };
  const Case cases[] = {
      {"names differing only in ASCII case share one entry", [](auto &, auto &, auto &) {}, 1, 2, 1},
      {"a size change releases and acquires the same key", [](auto &, TSpaceText &a, auto &) { a.Font().SetSize(20); },
       1, 2, 1},
      {"a colour change too", [](auto &, TSpaceText &a, auto &) { a.Font().SetColor(clRed); }, 1, 2, 1},
      {"a text change keeps the counts", [](auto &, TSpaceText &a, auto &) { a.SetText("XYZ"); }, 1, 2, 1},
      {"another extrusion makes a second entry", [](auto &, TSpaceText &a, auto &) { a.SetExtrusion(0.5f); }, 2, 1, 2},
      {"an emptied text keeps what it holds", [](auto &, TSpaceText &a, auto &) { a.SetText(""); }, 1, 2, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TSceneFixture f;
    TSpaceText &a = Text(f, "Arial", "AB");
    TSpaceText &b = Text(f, "aRIAL", "CD");
    Draw({&a, &b});
    c.change(f, a, b);
    Draw({&a, &b});
    TFontManager &manager = SharedFontManager();
    ASSERT_EQ(manager.Count(), c.entries);
    EXPECT_EQ(manager.Entry(0).RefCount, c.refs);
    EXPECT_EQ(static_cast<int>(m_Service->Requests.size()), c.requests);
    f.Root.reset();
    EXPECT_EQ(SharedFontManager().Count(), 0) << "every reference goes with its text";
    m_Service->Requests.clear();
  }
}

TEST_F(SpaceTextManager, AnEmptyTextAcquiresNothingUntilItHasText) {
  TSceneFixture f;
  TSpaceText &t = Text(f, "Arial", "");
  Draw({&t});
  EXPECT_EQ(SharedFontManager().Count(), 0);
  t.SetText("A");
  Draw({&t});
  EXPECT_EQ(SharedFontManager().Count(), 1);
}

TEST_F(SpaceTextManager, ANegativeExtrusionIsRefusedAndKeepsTheOldValue) {
  TSceneFixture f;
  TSpaceText &t = Text(f, "Arial", "A");
  try {
    t.SetExtrusion(-0.1f);
    FAIL();
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message().rfind("Extrusion must be >=0 (GLObjects, line ", 0), 0u) << e.Message();
  }
  EXPECT_EQ(t.Extrusion(), 0.2f);
}

TEST_F(SpaceTextManager, AFailingServiceFailsEveryFrameAndLeavesTheManagerAsItWas) {
  TSceneFixture f;
  TSpaceText &t = Text(f, "Arial", "A");
  m_Service->Fail = true;
  for (int frame = 0; frame < 2; ++frame) {
    try {
      Draw({&t});
      FAIL();
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), "FontManager: font creation failed");
    }
    EXPECT_EQ(SharedFontManager().Count(), 0);
    EXPECT_EQ(t.ListBase(), 0);
  }
  m_Service->Fail = false;
  Draw({&t});
  EXPECT_EQ(SharedFontManager().Entry(0).RefCount, 1);
}

TEST_F(SpaceTextManager, OneTextGoingLeavesTheOthersDrawing) {
  TSceneFixture f;
  TSpaceText &a = Text(f, "Arial", "A");
  TSpaceText &b = Text(f, "Arial", "B");
  Draw({&a, &b});
  const std::int32_t base = b.ListBase();
  f.Root->DestroyComponent(&a);
  ASSERT_EQ(SharedFontManager().Count(), 1);
  EXPECT_EQ(SharedFontManager().Entry(0).RefCount, 1);
  EXPECT_EQ(b.ListBase(), base);
  EXPECT_TRUE(GL.glIsList(static_cast<GLuint>(base)));
  // Released handles give the reference back once; the next draw takes it again.
  b.ReleaseHandles(false);
  b.ReleaseHandles(false);
  EXPECT_EQ(SharedFontManager().Count(), 0);
  EXPECT_FALSE(GL.glIsList(static_cast<GLuint>(base)));
  Draw({&b});
  EXPECT_EQ(SharedFontManager().Entry(0).RefCount, 1);
}

// A proxy draws its master's contents without the master's transform, where glyphs are
// otherwise acquired: a hidden text seen only through a proxy must still take its own.
TEST_F(SpaceTextManager, AHiddenTextDrawnThroughAProxyAcquiresItsGlyphs) {
  TSceneFixture f;
  Text(f, "Arial", "A"); // holds the first block, which a base of 0 would reach
  TSpaceText &hidden = Text(f, "Comic Sans MS", "B");
  hidden.SetVisible(false);
  auto &proxy = f.Add<TGLProxyObject>();
  proxy.SetMasterObject(&hidden);
  TRenderContextInfo rci;
  rci.ObjectsSorting = TGLObjectsSorting::osNone;
  f.Scene.ObjectsRoot().Render(rci);
  EXPECT_NE(hidden.ListBase(), 0);
  EXPECT_EQ(m_Service->Requests, (std::vector<std::string>{"Arial", "Comic Sans MS"}));
}

TEST(SpaceTextOnMesa, TheTitleLettersDrawLitAndExtruded) {
  RegisterTestClasses();
  TSceneFixture f;
  auto &viewer = *f.Root->CreateComponent<TGLStageViewer>();
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  viewer.SetCamera(&camera);
  viewer.SetBackgroundColor(clBlack);
  viewer.AttachOffscreen(64, 64);
  // At 64 pixels the near plane is 5.9 units ahead; at 8 units the view spans 1.4 units.
  camera.Position().SetPointXYZ(0.3f, 0.3f, 8);
  f.Add<TGLLightSource>().Position().SetPointXYZ(0, 0, 10);
  TSpaceText &text = Text(f, "Comic Sans MS", "\xD6"); // the big letter
  text.Font().SetStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic});
  text.Material().FrontProperties().Diffuse().SetColorVector({0.859f, 0.788f, 0.157f, 1});
  viewer.PaintFrame();
  std::vector<std::uint8_t> rgba;
  viewer.ReadOffscreenPixels(rgba);
  int lit = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    lit += rgba[i] > 100 && rgba[i + 1] > 80 && rgba[i + 2] < 80;
  EXPECT_GT(lit, 150) << "the yellow letter covers part of the view";
  EXPECT_LT(lit, 64 * 64 / 2);
  if (::testing::Test::HasFailure()) {
    std::ofstream out("TheTitleLettersDrawLitAndExtruded.ppm", std::ios::binary);
    out << "P6 64 64 255\n";
    for (int y = 63; y >= 0; --y)
      for (int x = 0; x < 64; ++x)
        out.write(reinterpret_cast<const char *>(&rgba[(static_cast<std::size_t>(y) * 64 + x) * 4]), 3);
  }
  EXPECT_EQ(SharedFontManager().Count(), 1);
  f.Root.reset();
  EXPECT_EQ(SharedFontManager().Count(), 0);
  DiscardFontManager();
}

// Codes below a text's range name lists before its font's block. Here the block before it is
// another text's font, whose last glyphs those codes would draw; they must draw nothing.
TEST(SpaceTextOnMesa, CodesBelowTheCharacterRangeDrawNothing) {
  RegisterTestClasses();
  TSceneFixture f;
  auto &viewer = *f.Root->CreateComponent<TGLStageViewer>();
  auto &camera = f.Add<TGLCamera>(&f.Scene.CamerasRoot());
  viewer.SetCamera(&camera);
  viewer.SetBackgroundColor(clBlack);
  viewer.AttachOffscreen(64, 64);
  camera.Position().SetPointXYZ(0.5f, 0.3f, 6);
  f.Add<TGLLightSource>().Position().SetPointXYZ(0, 0, 10);
  TSpaceText &before = Text(f, "Arial", "\xF1");
  before.Position().SetX(-100); // drawn, so its glyphs are made first, but out of view
  TSpaceText &digits = Text(f, "Arial", "!\"#$%&'()*+,-./");
  digits.SetCharacterRange(TSpaceTextCharRange::stcrNumbers);
  digits.Material().FrontProperties().Diffuse().SetColorVector({1, 1, 1, 1});
  viewer.PaintFrame();
  std::vector<std::uint8_t> rgba;
  viewer.ReadOffscreenPixels(rgba);
  int lit = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0;
  EXPECT_EQ(lit, 0);
  EXPECT_NE(digits.ListBase(), 0);
  f.Root.reset();
  DiscardFontManager();
}

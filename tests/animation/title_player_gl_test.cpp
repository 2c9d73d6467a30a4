// The title player on Mesa: the same picture at every output size, the framing policies at
// another aspect ratio, and a new title going on from the time reached.
#include "animation/title_player.h"

#include "objects/font_manager.h"
#include "objects/shaped_glyph_cache.h"
#include "objects/shaped_text.h"
#include "scene/camera.h"
#include "scene/stage_viewer.h"

#include "tests/support/image_compare.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/working_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A white bar 8 units wide and 2 high, centred, facing a camera whose design view spans 10
// units across at 1920x1080 (FocalLength 254 at 96 dpi: half the width at one unit away).
std::string BarTitle(const char *framing, const char *extra = "") {
  return std::string(R"(object Title: TTitleRoot
  Camera = Camera1
  Framing = )") +
         framing +
         R"(
  object Stage: TGLStage
    object Camera1: TGLCamera
      FocalLength = 254
      Position.Z = 10
    end
    object Bar: TCube
      CubeSize = {0000004100000040CDCCCC3D}
      Material.FrontProperties.Diffuse.Color = {0000000000000000000000000000803F}
      Material.FrontProperties.Emission.Color = {0000803F0000803F0000803F0000803F}
    end
  end
end
animation
  track Bar.Position.Y
    key 0 0
    key 2 2
  end
)" + extra +
         "end\n";
}

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgba; // bottom row first
  int Grey(int x, int y) const { return Rgba[(static_cast<std::size_t>(y) * Width + x) * 4]; }
};

class TOffscreenPlayer {
public:
  TOffscreenPlayer(int width, int height) : m_Viewer(*m_Owner.CreateComponent<TGLStageViewer>()) {
    m_Viewer.AttachOffscreen(width, height);
    m_Player = std::make_unique<TTitlePlayer>(m_Viewer);
  }
  ~TOffscreenPlayer() { m_Player.reset(); }
  TTitlePlayer &Player() { return *m_Player; }
  TPicture Draw(double playing) {
    m_Player->Play(playing);
    m_Viewer.PaintFrame();
    TPicture picture{m_Viewer.Width(), m_Viewer.Height(), {}};
    m_Viewer.ReadOffscreenPixels(picture.Rgba);
    return picture;
  }

private:
  TComponent m_Owner{nullptr};
  TGLStageViewer &m_Viewer;
  std::unique_ptr<TTitlePlayer> m_Player;
};

TTitle ReadBar(const char *framing, const char *extra = "") {
  RegisterTitleClasses();
  return ReadTitle(BarTitle(framing, extra), "bar.title");
}

// Lit pixels' extent along the middle row and the middle column.
struct TExtent {
  int Across = 0, Up = 0;
};
TExtent LitExtent(const TPicture &p) {
  TExtent e;
  for (int x = 0; x < p.Width; ++x)
    e.Across += p.Grey(x, p.Height / 2) > 128;
  for (int y = 0; y < p.Height; ++y)
    e.Up += p.Grey(p.Width / 2, y) > 128;
  return e;
}

class TitlePlayerOnMesa : public testing::Test {
protected:
  void TearDown() override { DiscardFontManager(); }
};

TEST_F(TitlePlayerOnMesa, EverySizeShowsTheSamePicture) {
  // 320x180 and 960x540 (three times as fine): the larger, averaged over 3x3 blocks, is the
  // smaller, up to the edges' anti-aliasing.
  for (const char *framing : {"tfFit", "tfFill"}) {
    SCOPED_TRACE(framing);
    TOffscreenPlayer small(320, 180), large(960, 540);
    small.Player().Show(ReadBar(framing));
    large.Player().Show(ReadBar(framing));
    const TPicture a = small.Draw(1), b = large.Draw(1);
    int different = 0;
    for (int y = 0; y < a.Height; ++y)
      for (int x = 0; x < a.Width; ++x) {
        int sum = 0;
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i)
            sum += b.Grey(3 * x + i, 3 * y + j);
        different += std::abs(sum / 9 - a.Grey(x, y)) > 100;
      }
    // The bar covers 256x36 pixels of the small picture; only its outline may differ.
    EXPECT_LT(different, 2 * (256 + 36) / 4);
    // 8 units of the 10 across, a little more for the bar's front face standing nearer.
    EXPECT_NEAR(LitExtent(a).Across, 257, 2);
    EXPECT_NEAR(LitExtent(b).Across, 3 * LitExtent(a).Across, 3);
  }
}

TEST_F(TitlePlayerOnMesa, AnotherAspectFitsOrFillsAndFollowKeepsTheEngineFraming) {
  // 400x400: fit shows the whole 10-unit design width (the bar spans 80 %), fill the whole
  // 5.625-unit design height (the bar is wider than the picture); the bar is 2 units high.
  struct TCase {
    const char *Framing;
    int Across, Up;
  } cases[] = {{"tfFit", 321, 80}, {"tfFill", 400, 143}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Framing);
    TOffscreenPlayer player(400, 400);
    player.Player().Show(ReadBar(c.Framing));
    const TExtent e = LitExtent(player.Draw(0));
    EXPECT_NEAR(e.Across, c.Across, 2);
    EXPECT_NEAR(e.Up, c.Up, 2);
  }
  // Follow: the engine's framing, whose view widens with the pixel size: at 400 pixels the
  // view spans 400 / 1920 of the design's angle, so the bar overflows it.
  TOffscreenPlayer follow(400, 400);
  follow.Player().Show(ReadBar("tfFollow"));
  EXPECT_EQ(LitExtent(follow.Draw(0)).Across, 400);
}

TEST_F(TitlePlayerOnMesa, ANewTitleGoesOnFromTheTimeReached) {
  TOffscreenPlayer player(192, 108);
  player.Player().Show(ReadBar("tfFit"));
  EXPECT_EQ(player.Draw(1.5).Grey(96, 70), 255);
  // The same bar, dark: the new objects are drawn, not the old ones.
  TTitle next = ReadBar("tfFit", "  track Bar.Material.FrontProperties.Emission\n    key 0 #202020\n  end\n");
  auto *bar = dynamic_cast<TGLBaseSceneObject *>(next.Root->FindComponent("Bar"));
  ASSERT_NE(bar, nullptr);
  player.Player().Show(std::move(next));
  EXPECT_FLOAT_EQ(bar->Position().Y(), 1.5f);
  EXPECT_DOUBLE_EQ(player.Player().PlayingTime(), 1.5);
  EXPECT_LT(player.Draw(1.5).Grey(96, 70), 64);
}

// Four glyphs, a second apart in a colour sequence, the fourth hidden: each glyph's columns
// show the colour its own time has reached, drawn from the same shared meshes.
TEST_F(TitlePlayerOnMesa, StaggeredGlyphColoursLandInTheirGlyphs) {
  RegisterTitleClasses();
  TTitle title = ReadTitle(R"(object Title: TTitleRoot
  Camera = Camera1
  object Stage: TGLStage
    object Light1: TGLLightSource
      Position.Z = 20
    end
    object Camera1: TGLCamera
      FocalLength = 254
      Position.Z = 10
    end
    object Text1: TGLShapedText
      Text = 'HHHH'
      Height = 3
      Extrusion = 0.3
      BevelDepth = 0.05
    end
  end
end
animation
  track Text1.Glyphs.Color stagger 1
    key 0 #FF0000
    key 1 #00FF00 hold
    key 2 #0000FF hold
  end
  track Text1.Glyphs.Opacity range 3
    key 0 0
  end
end
)",
                           "colours.title");
  auto &text = *dynamic_cast<TGLShapedText *>(title.Root->FindComponent("Text1"));
  TOffscreenPlayer player(480, 270);
  player.Player().Show(std::move(title));
  const TPicture picture = player.Draw(2);
  KeepPicture(ImageFromGLPixels(picture.Rgba, picture.Width, picture.Height), "animation", "glyph_colours");
  // The design view spans 10 units across the 480 pixels at the text's depth.
  auto column = [&](double x) { return static_cast<int>(std::lround(240 + x * 48)); };
  const auto &glyphs = text.Layout().Glyphs;
  ASSERT_EQ(glyphs.size(), 4u);
  const double right = -glyphs[0].X; // centred: the text ends where it starts, mirrored
  // Glyph 0 has reached blue, glyph 1 green, glyph 2 red; glyph 3 is not drawn.
  const int expected[4] = {2, 1, 0, -1};
  for (std::size_t g = 0; g < 4; ++g) {
    SCOPED_TRACE("glyph " + std::to_string(g));
    const int from = column(glyphs[text.LayoutIndex(g)].X * 3);
    const int to = column(g + 1 < 4 ? glyphs[text.LayoutIndex(g + 1)].X * 3 : right * 3);
    int counts[3] = {0, 0, 0}, lit = 0;
    for (int y = 0; y < picture.Height; ++y)
      for (int x = from; x < to; ++x) {
        const std::uint8_t *p = &picture.Rgba[(static_cast<std::size_t>(y) * picture.Width + x) * 4];
        if (p[0] + p[1] + p[2] < 90)
          continue;
        ++lit;
        const int channel = p[0] > p[1] && p[0] > p[2] ? 0 : p[1] > p[2] ? 1 : 2;
        ++counts[channel];
      }
    if (expected[g] < 0) {
      EXPECT_EQ(lit, 0);
      continue;
    }
    EXPECT_GT(lit, 1000);
    EXPECT_GT(counts[expected[g]], lit * 9 / 10)
        << counts[0] << " red, " << counts[1] << " green, " << counts[2] << " blue";
  }
  EXPECT_EQ(SharedShapedGlyphCache().Count(), 1) << "one mesh for the four glyphs";
}

// Every example title reads with its defaults and draws something in the middle of its time,
// played from the source tree's top, where the pictures they name are.
TEST_F(TitlePlayerOnMesa, TheExampleTitlesPlay) {
  RegisterTitleClasses();
  const std::filesystem::path examples = std::filesystem::absolute(TITLEFLY_EXAMPLE_TITLES);
  const TWorkingFolder top(examples.parent_path().parent_path());
  for (const auto &entry : std::filesystem::directory_iterator(examples)) {
    SCOPED_TRACE(entry.path().string());
    TOffscreenPlayer player(192, 108);
    player.Player().Show(LoadTitle(entry.path().string()));
    const TPicture picture = player.Draw(player.Player().Title().Animation.Duration() / 2);
    int lit = 0;
    for (std::size_t i = 0; i < picture.Rgba.size(); i += 4)
      lit += picture.Rgba[i] + picture.Rgba[i + 1] + picture.Rgba[i + 2] > 96;
    EXPECT_GT(lit, 100);
  }
}

// A picture the title names is found beside the title, whatever the working folder; one found
// nowhere fails the load, naming it.
TEST_F(TitlePlayerOnMesa, PicturesAreFoundBesideTheTitle) {
  RegisterTitleClasses();
  const TScratchFolder scratch;
  const std::filesystem::path top = std::filesystem::absolute(TITLEFLY_EXAMPLE_TITLES).parent_path().parent_path();
  std::filesystem::create_directory(scratch.File("pictures"));
  std::filesystem::copy_file(top / "files" / "1.bmp", scratch.File("pictures/floor.bmp"));
  const auto title = [&](const char *picture) {
    return scratch.Write("floor.title", std::string(R"(object Title: TTitleRoot
  object Stage: TGLStage
    object Camera1: TGLCamera
      FocalLength = 254
      Position.Z = 10
    end
    object Floor: TCube
      CubeSize = {0000A0410000A041CDCCCC3D}
      Material.FrontProperties.Emission.Color = {0000803F0000803F0000803F0000803F}
      Material.Texture.ImageClassName = 'TGLPicFileImage'
      Material.Texture.Image.PictureFileName = ')") +
                                            picture + R"('
      Material.Texture.Disabled = False
    end
  end
end
animation
end
)");
  };
  const TWorkingFolder elsewhere(std::filesystem::temp_directory_path());
  TOffscreenPlayer player(64, 36);
  player.Player().Show(LoadTitle(title("pictures/floor.bmp")));
  const TPicture picture = player.Draw(0);
  std::set<int> greys;
  for (int x = 0; x < picture.Width; ++x)
    greys.insert(picture.Grey(x, picture.Height / 2));
  EXPECT_GT(greys.size(), 8u) << "the floor's picture, not a plain colour";
  try {
    LoadTitle(title("nowhere.bmp"));
    ADD_FAILURE() << "a missing picture loaded";
  } catch (const ETitleError &error) {
    EXPECT_EQ(error.What(), "the picture 'nowhere.bmp' is neither beside the title nor in the working folder");
  }
}

TEST(TitleFrustum, TheDesignSizeGetsTheCameraOwnProjection) {
  RegisterTitleClasses();
  TTitle title = ReadTitle(BarTitle("tfFit"), "bar.title");
  auto &camera = *dynamic_cast<TGLCamera *>(title.Root->FindComponent("Camera1"));
  for (const TTitleFraming framing : {TTitleFraming::tfFit, TTitleFraming::tfFill}) {
    const TTitleFrustum f = TitleFrustum(camera, 1920, 1080, 1920, 1080, framing);
    // ApplyProjection at 1920x1080, 96 dpi: the larger side spans -0.5..0.5 at the near plane.
    EXPECT_DOUBLE_EQ(f.Right, 0.5);
    EXPECT_DOUBLE_EQ(f.Top, 0.28125);
    EXPECT_FLOAT_EQ(static_cast<float>(f.Near), 254 * 2 * 96 / (25.4f * 1920));
    // Half the size: the same box.
    const TTitleFrustum half = TitleFrustum(camera, 960, 540, 1920, 1080, framing);
    EXPECT_DOUBLE_EQ(half.Right, f.Right);
    EXPECT_DOUBLE_EQ(half.Top, f.Top);
    EXPECT_DOUBLE_EQ(half.Near, f.Near);
  }
}

} // namespace

// examples/titles/program.title is the program's own title written as a title file: at the time
// of each tick the file's picture must be the one the program draws after that tick, from the
// first flight to the last step back.
#include "tests/app/title_fixture.h"

#include "animation/title_player.h"
#include "pictures/bitmap.h"
#include "tests/support/image_compare.h"
#include "tests/support/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 225;
// The program's own picture tests' tolerance: the small differences of rasterisation, not a
// moved, missing or recoloured object.
constexpr TImageThresholds kLimits{.Mean = 1.99, .Outlier = 48, .Outliers = kWidth * kHeight / 100 - 1};

TImage Picture(TGLStageViewer &viewer) {
  TBitmap bitmap;
  viewer.ReadOffscreenPicture(bitmap);
  return ImageFromBitmap(bitmap);
}

// The program's pictures after the given ticks, played as the program plays them.
std::map<int, TImage> ProgramPictures(const std::vector<int> &ticks) {
  TTitleFixture program(kWidth, kHeight);
  EXPECT_TRUE(program.Errors.empty()) << program.Errors[0];
  std::map<int, TImage> pictures;
  int played = 0;
  for (const int tick : ticks) {
    for (; played < tick; ++played)
      program.Step();
    pictures[tick] = Picture(*program.Form->GLStageViewer1);
  }
  return pictures;
}

TEST(ProgramTitle, AtEachTickTheTitleShowsWhatTheProgramDraws) {
  // Both read files/1.bmp from the working folder, the source tree's top.
  const TWorkingFolder folder{TITLEFLY_SOURCE_DIR};
  const std::vector<int> ticks = {
      10,  // the big letter half way in
      25,  // the second piece on its way
      45,  // the last piece on its way
      58,  // assembled: the mesh appears and the camera locks on
      59,  // the first step of the orbit
      98,  // half way round
      138, // the orbit's end
      139, // the first step back
      150, // backing away
      158, // far off: the floor's near edge at the far plane
      308, // the last tick
  };
  const std::map<int, TImage> expected = ProgramPictures(ticks);

  TComponent owner(nullptr);
  auto &viewer = *owner.CreateComponent<TGLStageViewer>();
  viewer.AttachOffscreen(kWidth, kHeight);
  {
    TTitlePlayer player(viewer);
    RegisterTitleClasses();
    player.Show(LoadTitle("examples/titles/program.title"));
    EXPECT_FLOAT_EQ(player.Title().Animation.Duration(), 3.08f) << "308 ticks";
    for (const int tick : ticks) {
      player.Play(tick / 100.0);
      viewer.PaintFrame();
      EXPECT_TRUE(MatchesImage(Picture(viewer), expected.at(tick), "examples", "program_title_" + std::to_string(tick),
                               kLimits))
          << "tick " << tick;
    }
  }
  DiscardFontManager();
}

} // namespace

// Pictures of the title compared with references made on Mesa's llvmpipe: the assembled title
// after the fly-in, and the orbit half-way. The comparison allows the small differences of
// rasterisation (a few pixels of an edge) but not a moved, missing or recoloured object.
#include "title_fixture.h"

#include "pictures/bitmap.h"
#include "tests/support/image_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 225;
// A mean channel difference below 2, and fewer than 1 pixel in 100 with a channel off by more
// than 48.
constexpr TImageThresholds kLimits{.Mean = 1.99, .Outlier = 48, .Outliers = kWidth * kHeight / 100 - 1};

// Plays the title from its folder (where files/1.bmp is) to the given tick and compares.
void ExpectLikeReference(int ticks, const std::string &name) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(TITLEFLY_SOURCE_DIR);
  TTitleFixture title(kWidth, kHeight);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(title.Errors.empty()) << title.Errors[0];
  for (int tick = 0; tick < ticks; ++tick)
    title.Step();
  TBitmap actual;
  title.Form->GLStageViewer1->ReadOffscreenPicture(actual);
  EXPECT_TRUE(MatchesReference(ImageFromBitmap(actual), "app", name, kLimits));
}

} // namespace

TEST(TitlePictures, TheAssembledTitle) { ExpectLikeReference(58, "assembled_title"); }

TEST(TitlePictures, HalfWayRoundTheBigLetter) { ExpectLikeReference(58 + 40, "orbit_half_way"); }

// Pictures of the title compared with references made on Mesa's llvmpipe: the assembled title
// after the fly-in, and the orbit half-way. The comparison allows the small differences of
// rasterisation (a few pixels of an edge) but not a moved, missing or recoloured object.
#include "title_fixture.h"

#include "pictures/bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 225;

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

  const std::string reference = std::string(TITLEFLY_SOURCE_DIR) + "/tests/app/references/" + name + ".png";
  TBitmap expected;
  try {
    expected.LoadFromFile(reference);
  } catch (const std::exception &) {
    actual.SaveToFile(name + ".png");
    FAIL() << "no reference " << reference << "; this run's picture is " << name << ".png in the test folder";
  }
  ASSERT_EQ(expected.Width(), kWidth);
  ASSERT_EQ(expected.Height(), kHeight);
  double total = 0;
  int far = 0;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(actual.ScanLine(row)[3 * x + c] - expected.ScanLine(row)[3 * x + c]);
        total += d;
        worst = std::max(worst, d);
      }
      far += worst > 48;
    }
  const double mean = total / (3.0 * kWidth * kHeight);
  const double farShare = static_cast<double>(far) / (kWidth * kHeight);
  EXPECT_LT(mean, 2.0);
  EXPECT_LT(farShare, 0.01);
  if (::testing::Test::HasFailure())
    actual.SaveToFile(name + ".png");
}

} // namespace

TEST(TitlePictures, TheAssembledTitle) { ExpectLikeReference(58, "assembled_title"); }

TEST(TitlePictures, HalfWayRoundTheBigLetter) { ExpectLikeReference(58 + 40, "orbit_half_way"); }

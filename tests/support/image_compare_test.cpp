// The picture comparison the rendering tests share: each threshold on its own, what a failure
// leaves in the artefact folder, and the switch that rewrites references.
#include "tests/support/image_compare.h"

#include "pictures/bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 4 x 4 pixels of mid grey.
TImage Grey(int value = 128) { return {4, 4, std::vector<std::uint8_t>(4 * 4 * 3, static_cast<std::uint8_t>(value))}; }

// Takes the picture by value and returns the changed copy, so calls nest. Channel is 0, 1 or 2 of
// an RGB triple: (1, 2, 1) on a 4-wide picture sets byte (2 * 4 + 1) * 3 + 1 = 28.
TImage With(TImage image, int x, int y, int channel, int value) {
  image.Rgb[(static_cast<std::size_t>(y) * image.Width + x) * 3 + channel] = static_cast<std::uint8_t>(value);
  return image;
}

// Each process gets its own artefact folder. SetUp removes whatever an earlier run left, so a test
// can check that nothing was written. TearDown also clears the update switch, in case a test
// stopped before unsetting it.
struct ImageCompare : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("titlefly_image_compare_" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override {
    fs::remove_all(dir);
    unsetenv("TITLEFLY_UPDATE_REFERENCES");
  }
};

TEST_F(ImageCompare, EachThresholdHoldsOnItsOwn) {
  struct Case {
    const char *what;
    TImage actual;
    TImageThresholds limits;
    bool matches;
  };
  // Every case compares against Grey() and sets the limits it is not testing to 255. The numbers:
  // 130 - 128 = 2 meets a channel limit of 2, while 131 gives 3. Grey(131) has a mean difference
  // of exactly 3. 200 - 128 = 72 is above 48, and one such pixel is allowed; setting a channel to
  // 0 adds a second (128). 176 - 128 = 48 is not above 48.
  const Case cases[] = {
      {"the same picture", Grey(), {0, 0, 0, 0}, true},
      {"a channel at the maximum", With(Grey(), 1, 2, 1, 130), {2, 255, 255, 0}, true},
      {"a channel past the maximum", With(Grey(), 1, 2, 1, 131), {2, 255, 255, 0}, false},
      {"a mean at the limit", Grey(131), {255, 3, 255, 0}, true},
      {"a mean past the limit", Grey(131), {255, 2.9, 255, 0}, false},
      {"an outlier allowed", With(Grey(), 3, 3, 2, 200), {255, 255, 48, 1}, true},
      {"one outlier too many", With(With(Grey(), 3, 3, 2, 200), 0, 0, 0, 0), {255, 255, 48, 1}, false},
      {"a difference at the outlier level is none", With(Grey(), 0, 0, 0, 176), {255, 255, 48, 0}, true},
      {"another size", TImage{4, 3, std::vector<std::uint8_t>(4 * 3 * 3, 128)}, {}, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(bool(ImagesMatch(c.actual, Grey(), c.limits, dir.string(), "case")), c.matches) << c.what;
}

TEST_F(ImageCompare, AFailureNamesTheWorstPixelAndLeavesTheActualAndDifferencePictures) {
  // Red at (2, 1) drops by 28, above the level 20, and the count allows no such pixel, so this
  // fails. Green at (3, 0) drops by 8, which stays within 20 and is drawn as grey 32.
  const TImage actual = With(With(Grey(), 2, 1, 0, 100), 3, 0, 1, 120);
  const ::testing::AssertionResult result = ImagesMatch(actual, Grey(), {255, 255, 20, 0}, dir.string(), "moved");
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 pixels differ by more than 20"), std::string::npos)
      << result.message();

  EXPECT_EQ(ReadPng((dir / "moved.actual.png").string()).Rgb, actual.Rgb);
  const TImage difference = ReadPng((dir / "moved.difference.png").string());
  ASSERT_EQ(difference.Width, 4);
  EXPECT_EQ(std::vector<int>(difference.At(2, 1), difference.At(2, 1) + 3), (std::vector<int>{255, 0, 0}))
      << "the outlier in red";
  EXPECT_EQ(std::vector<int>(difference.At(3, 0), difference.At(3, 0) + 3), (std::vector<int>{32, 32, 32}))
      << "a small difference in grey, four times as bright";
  EXPECT_EQ(std::vector<int>(difference.At(0, 0), difference.At(0, 0) + 3), (std::vector<int>{0, 0, 0}));

  // Maximum is the largest single-channel difference, and WorstX and WorstY name the pixel that
  // holds it.
  const TImageDifference d = CompareImages(actual, Grey(), 20);
  EXPECT_EQ(d.Maximum, 28);
  EXPECT_EQ(d.WorstX, 2);
  EXPECT_EQ(d.WorstY, 1);
}

TEST_F(ImageCompare, AMatchLeavesNothingBehind) {
  // A match must not even create the artefact folder.
  ASSERT_TRUE(ImagesMatch(Grey(), Grey(), {}, dir.string(), "same"));
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(ImageCompare, AMissingReferenceFailsAndTheSwitchWritesIt) {
  const std::string references = (dir / "references").string();
  const TImage picture = With(Grey(), 1, 1, 2, 7);
  // Without a reference file the picture is saved as an artefact and the check fails. With the
  // switch set to 1 the picture is written as the reference and counts as a match. After that the
  // stored reference accepts the same picture and rejects plain grey under the default limits.
  EXPECT_FALSE(MatchesReferenceFile(picture, references, dir.string(), "new", {}));
  EXPECT_TRUE(fs::exists(dir / "new.actual.png"));

  setenv("TITLEFLY_UPDATE_REFERENCES", "1", 1);
  EXPECT_TRUE(MatchesReferenceFile(picture, references, dir.string(), "new", {}));
  unsetenv("TITLEFLY_UPDATE_REFERENCES");
  EXPECT_EQ(ReadPng(references + "/new.png").Rgb, picture.Rgb);
  EXPECT_TRUE(MatchesReferenceFile(picture, references, dir.string(), "new", {}));
  EXPECT_FALSE(MatchesReferenceFile(Grey(), references, dir.string(), "new", {}));
}

TEST(ImageFrom, GLRowsAreTurnedOverAndBitmapsGiveRgb) {
  // Two pixels wide, two high: bottom row red and green, top row blue and white.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // The GL buffer starts with the bottom row; the result starts with the top row (blue, white) and
  // drops alpha.
  const TImage fromGL = ImageFromGLPixels(rgba, 2, 2);
  EXPECT_EQ(fromGL.Rgb, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));

  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(1, 2);
  const std::uint8_t bgra[] = {10, 20, 30, 40};
  // Only row 1 gets B, G, R, A bytes. The result reads row 0 as zeros and row 1 as R 30, G 20, B
  // 10, without alpha.
  std::copy(bgra, bgra + 4, bitmap.ScanLine(1));
  EXPECT_EQ(ImageFromBitmap(bitmap).Rgb, (std::vector<std::uint8_t>{0, 0, 0, 30, 20, 10}));
}

} // namespace

// titlefly-record --title: pictures of a title file on its own clock, run as a user runs it.
// The fixture titles/moving_bar.title moves a square across the picture in three segments.
#include "recorder_run.h"
#include "tests/support/image_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace recorder_test;

namespace {

const std::string kBar = Quoted(TITLEFLY_TEST_TITLES "/moving_bar.title");
const std::string kPlain = Quoted(TITLEFLY_EXAMPLE_TITLES "/plain.title");

TImage ImageFromClip(const std::vector<std::uint8_t> &rgba, int width, int height) {
  TImage image{width, height, {}};
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    image.Rgb.insert(image.Rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return image;
}

// The mean of each factor x factor block.
TImage Shrink(const TImage &image, int factor) {
  TImage small{image.Width / factor, image.Height / factor, {}};
  for (int y = 0; y < small.Height; ++y)
    for (int x = 0; x < small.Width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += image.At(x * factor + dx, y * factor + dy)[c];
        small.Rgb.push_back(static_cast<std::uint8_t>(sum / (factor * factor)));
      }
  return small;
}

int InkPixels(const TImage &image) {
  int ink = 0;
  for (std::size_t i = 0; i < image.Rgb.size(); i += 3)
    ink += image.Rgb[i] + image.Rgb[i + 1] + image.Rgb[i + 2] > 3 * 128;
  return ink;
}

} // namespace

// A still is the picture the folder holds for the same time: frame n is at (n - 1) / fps.
TEST(RecorderTitle, StillIsTheFolderFrameOfTheSameTime) {
  const std::string folder = Folder("title-stills");
  const TRun run = Record("--title " + kBar + " " + Quoted(folder + "frames") + " --fps 10 --size 160x90 --quiet" +
                          " --still 0.3 " + Quoted(folder + "a.png") + " --still 1.9 " + Quoted(folder + "b.png"));
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Errors, "");
  // 3 seconds at 10 a second, one row a frame with its time.
  EXPECT_EQ(FileNames(folder + "frames", ".png").size(), 30u);
  const std::vector<std::string> rows = Lines(Contents(folder + "frames/ticks.csv"));
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows[0], "frame,time");
  EXPECT_EQ(rows[20], "20,1.9");
  const TImage a = ReadPng(folder + "a.png");
  const TImage b = ReadPng(folder + "b.png");
  EXPECT_TRUE(a.Rgb == ReadPng(folder + "frames/frame-0004.png").Rgb);
  EXPECT_TRUE(b.Rgb == ReadPng(folder + "frames/frame-0020.png").Rgb);
  EXPECT_NE(a.Rgb, b.Rgb);
}

// --segment records its time range alone: the clip starts with the segment's first moment and
// has a frame for each frame time within it.
TEST(RecorderTitle, SegmentIsRecordedAlone) {
  struct TCase {
    const char *Segment;
    std::size_t Frames;
    const char *First;
    const char *Last;
  };
  // 0.3 is a little more than 0.3 as a single, yet the segment is three frames long.
  const TCase cases[] = {{"intro", 3, "0", "0.2"}, {"hold", 22, "0.3", "2.4"}};
  const std::string folder = Folder("title-segment");
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Segment);
    const TRun run = Record("--title " + kBar + " --segment " + c.Segment + " --video " + Quoted(folder + "clip.mkv") +
                            " --fps 10 --size 160x90 --quiet --still " + c.First + " " + Quoted(folder + "first.png") +
                            " --still " + c.Last + " " + Quoted(folder + "last.png"));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const TClip clip = ReadClip(folder + "clip.mkv");
    ASSERT_EQ(clip.Pictures.size(), c.Frames);
    EXPECT_TRUE(ImageFromClip(clip.Pictures.front(), 160, 90).Rgb == ReadPng(folder + "first.png").Rgb);
    EXPECT_TRUE(ImageFromClip(clip.Pictures.back(), 160, 90).Rgb == ReadPng(folder + "last.png").Rgb);
  }
}

// The design view holds at every size: a large picture is a small one at a finer resolution.
TEST(RecorderTitle, SizesShowTheSamePicture) {
  const std::string folder = Folder("title-sizes");
  for (const char *title : {kBar.c_str(), kPlain.c_str()}) {
    SCOPED_TRACE(title);
    for (const char *size : {"640x360", "3840x2160"})
      ASSERT_EQ(Record(std::string("--title ") + title + " --still 1.2 " + Quoted(folder + size + ".png") +
                       " --quiet --size " + size)
                    .Status,
                0);
    const TImage small = ReadPng(folder + "640x360.png");
    const TImage large = Shrink(ReadPng(folder + "3840x2160.png"), 6);
    const TImageDifference difference = CompareImages(large, small, 128);
    // Only the edges differ, where a pixel is a mean of what the large one resolves.
    EXPECT_LT(difference.Mean, 2.0);
    EXPECT_LT(difference.Outliers, small.Width * small.Height / 200);
    EXPECT_GT(InkPixels(small), small.Width * small.Height / 50);
  }
}

// The preview: any script in any family, from the command line.
TEST(RecorderTitle, PlainTitleShowsAnyScript) {
  const std::string folder = Folder("title-scripts");
  const std::string still = " --still 0 " + Quoted(folder + "text.png") + " --size 320x180 --quiet";
  ASSERT_EQ(Record("--title " + kPlain + " --set text=x" + still).Status, 0);
  const int x = InkPixels(ReadPng(folder + "text.png"));
  for (const char *text : {"\u4e2d\u6587", "\u05e9\u05dc\u05d5\u05dd", "\u0645\u0631\u062d\u0628\u0627",
                           "\u0928\u092e\u0938\u094d\u0924\u0947", "\u041f\u0440\u0438\u0432\u0435\u0442"}) {
    SCOPED_TRACE(text);
    std::string arguments = "--title " + kPlain + " --set text=" + Quoted(text);
    arguments += " --set font='DejaVu Serif'";
    arguments += still;
    const TRun run = Record(arguments);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    // No glyph is missing (a .notdef box would be warned about).
    EXPECT_EQ(run.Errors, "");
    EXPECT_GT(InkPixels(ReadPng(folder + "text.png")), x);
  }
}

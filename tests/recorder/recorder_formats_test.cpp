// titlefly-record's editors' outputs: the formats editors take, transparency, smooth edges,
// motion blur and recordings split into pieces, read back with FFmpeg's and libwebp's readers.
#include "recorder_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

using namespace recorder_test;

namespace {

// How a picture's alpha spreads: see-through background, opaque title and floor, edges between.
struct TAlphaSpread {
  double Transparent = 0;
  double Opaque = 0;
  int Partial = 0;
  // Of the partial pixels, the share whose brightest colour passes their alpha: none when the
  // colours are premultiplied, most when straight (the title is bright yellow).
  double BrighterThanAlpha = 0;
};

TAlphaSpread SpreadOf(const std::vector<std::uint8_t> &rgba) {
  TAlphaSpread spread;
  int brighter = 0;
  const double pixels = static_cast<double>(rgba.size()) / 4;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int alpha = rgba[i + 3];
    spread.Transparent += alpha < 8 ? 1 : 0;
    spread.Opaque += alpha > 247 ? 1 : 0;
    if (alpha < 32 || alpha > 224)
      continue;
    ++spread.Partial;
    brighter += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > alpha + 16 ? 1 : 0;
  }
  spread.Transparent /= pixels;
  spread.Opaque /= pixels;
  spread.BrighterThanAlpha = spread.Partial > 0 ? static_cast<double>(brighter) / spread.Partial : 0;
  return spread;
}

void ExpectTransparentBackground(const std::vector<std::uint8_t> &rgba, bool premultiplied = false) {
  const TAlphaSpread spread = SpreadOf(rgba);
  EXPECT_GT(spread.Transparent, 0.05);
  EXPECT_GT(spread.Opaque, 0.3);
  EXPECT_GT(spread.Partial, 20);
  if (premultiplied)
    EXPECT_LT(spread.BrighterThanAlpha, 0.02);
  else
    EXPECT_GT(spread.BrighterThanAlpha, 0.5);
}

std::string PixelFormatName(AVPixelFormat format) {
  const char *name = av_get_pix_fmt_name(format);
  return name ? name : "none";
}

} // namespace

// Each editors' format with its codec, pixel format (alpha where asked), exact rate, size and
// length; where there is alpha, a see-through background, an opaque title and straight edges.
TEST(RecorderFormats, EditorsFormatsHoldTheirCodecPixelsRateAndTransparency) {
  struct TCase {
    const char *Name;
    const char *Arguments;
    AVCodecID Codec;
    const char *Pixels;
    int Profile;
    // 0: opaque; 1: straight alpha; 2: premultiplied; 3: alpha checked without its colours
    // (VP9's 4:2:0 colour mixes the edges with the black of the background).
    int Alpha;
  };
  const TCase cases[] = {
      // FFmpeg's ProRes decoder gives 12 bits; the 4444 profile's alpha is what editors read.
      {"editor.mov", "--alpha", AV_CODEC_ID_PRORES, "yuva444p12le", FF_PROFILE_PRORES_4444, 1},
      {"browser.webm", "--alpha", AV_CODEC_ID_VP9, "yuva420p", FF_PROFILE_VP9_0, 3},
      {"lossless.mkv", "--alpha", AV_CODEC_ID_FFV1, "bgra", FF_PROFILE_UNKNOWN, 1},
      {"premultiplied.mkv", "--alpha --premultiplied", AV_CODEC_ID_FFV1, "bgra", FF_PROFILE_UNKNOWN, 2},
      {"hq.mov", "", AV_CODEC_ID_PRORES, "yuv422p10le", FF_PROFILE_PRORES_HQ, 0},
      {"opaque.mkv", "", AV_CODEC_ID_FFV1, "bgr0", FF_PROFILE_UNKNOWN, 0},
      {"fast.mp4", "--crf 30 --preset ultrafast", AV_CODEC_ID_H264, "yuv420p", FF_PROFILE_UNKNOWN, 0},
  };
  const std::string folder = Folder("formats");
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string fileName = folder + c.Name;
    const TRun run = Record("--video " + Quoted(fileName) + " --size 192x108 --fps 30000/1001 --quiet " + c.Arguments);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const TClip clip = ReadClip(fileName);
    EXPECT_EQ(clip.Codec, c.Codec);
    EXPECT_EQ(PixelFormatName(clip.PixelFormat), c.Pixels);
    if (c.Profile != FF_PROFILE_UNKNOWN) {
      EXPECT_EQ(clip.Profile, c.Profile);
    }
    EXPECT_EQ(av_cmp_q(clip.FrameRate, AVRational{30000, 1001}), 0) << clip.FrameRate.num << "/" << clip.FrameRate.den;
    EXPECT_EQ(clip.Width, 192);
    EXPECT_EQ(clip.Height, 108);
    // 3.07 s at 29.97 frames a second.
    ASSERT_EQ(clip.Pictures.size(), 93u);
    EXPECT_NEAR(clip.Start, 0, 1e-3);
    EXPECT_NEAR(clip.Seconds, 93 * 1001 / 30000.0, 1e-3);
    // The first second's end: the title over the floor, the sky above.
    const std::vector<std::uint8_t> &picture = clip.Pictures[30];
    if (c.Alpha == 0) {
      EXPECT_EQ(SpreadOf(picture).Opaque, 1.0);
    } else if (c.Alpha == 3) {
      const TAlphaSpread spread = SpreadOf(picture);
      EXPECT_GT(spread.Transparent, 0.05);
      EXPECT_GT(spread.Opaque, 0.3);
      EXPECT_GT(spread.Partial, 20);
    } else {
      ExpectTransparentBackground(picture, c.Alpha == 2);
    }
  }
}

TEST(RecorderFormats, PicturesAndAnimatedPicturesHaveATransparentBackground) {
  const std::string folder = Folder("transparent");
  const TRun run = Record(Quoted(folder + "frames") + " --every 100 --animation " + Quoted(folder + "title.webp") +
                          " --alpha --size 192x108 --quiet");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  const TClip picture = ReadClip(folder + "frames/frame-0100.png");
  EXPECT_EQ(PixelFormatName(picture.PixelFormat), "rgba");
  ASSERT_EQ(picture.Pictures.size(), 1u);
  ExpectTransparentBackground(picture.Pictures[0]);
  const std::vector<TShownFrame> animation = ReadAnimation(folder + "title.webp");
  ASSERT_FALSE(animation.empty());
  ExpectTransparentBackground(ShownAt(animation, 1000).Canvas);
}

// Multisampling and supersampling give the edges intermediate values; one sample gives none.
TEST(RecorderFormats, EdgesAreSmoothWithSamplesOrSupersampling) {
  struct TCase {
    const char *Arguments;
    bool Smooth;
  };
  for (const TCase c : {TCase{"--samples 1", false}, TCase{"", true}, TCase{"--samples 1 --supersample 2", true}}) {
    SCOPED_TRACE(c.Arguments);
    const std::string folder = Folder("edges");
    const TRun run = Record(Quoted(folder) + " --every 100 --alpha --size 192x108 --quiet " + c.Arguments);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const TClip picture = ReadClip(folder + "frame-0100.png");
    ASSERT_EQ(picture.Pictures.size(), 1u);
    const TAlphaSpread spread = SpreadOf(picture.Pictures[0]);
    if (c.Smooth)
      ExpectTransparentBackground(picture.Pictures[0]);
    else
      EXPECT_EQ(spread.Partial, 0);
  }
}

// A motion-blurred frame is the mean of the moments of its time: the frames of a recording
// four times as fast, four to one.
TEST(RecorderFormats, MotionBlurAveragesTheMomentsOfEachFrame) {
  const std::string folder = Folder("blur");
  const std::string common = " --size 64x36 --quiet --alpha";
  ASSERT_EQ(Record("--video " + Quoted(folder + "fast.mkv") + " --fps 120" + common).Status, 0);
  ASSERT_EQ(Record("--video " + Quoted(folder + "blurred.mkv") + " --fps 30 --motion-blur 4" + common).Status, 0);
  const TClip fast = ReadClip(folder + "fast.mkv");
  const TClip blurred = ReadClip(folder + "blurred.mkv");
  ASSERT_EQ(blurred.Pictures.size(), 93u);
  ASSERT_GE(fast.Pictures.size(), 4 * 92u);
  int worst = 0;
  int moving = 0;
  for (std::size_t frame = 0; frame < 92; ++frame) {
    const std::vector<std::uint8_t> &mean = blurred.Pictures[frame];
    moving += fast.Pictures[4 * frame] != fast.Pictures[4 * frame + 3] ? 1 : 0;
    for (std::size_t i = 3; i < mean.size(); i += 4) {
      // Alpha is exact in both (no colour is divided by it).
      int sum = 0;
      for (std::size_t moment = 0; moment < 4; ++moment)
        sum += fast.Pictures[4 * frame + moment][i];
      worst = std::max(worst, std::abs(int(mean[i]) - (sum + 2) / 4));
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(moving, 30);
}

// Pieces of a recording made by separate runs are the same frames as the whole: lossless clips
// frame by frame, pictures byte for byte, ticks.csv row by row; H.264 pieces join without
// decoding.
TEST(RecorderFormats, PiecesOfARecordingMatchTheWholeRecording) {
  const std::string folder = Folder("pieces");
  const std::string common = " --size 96x54 --quiet --every 10 --alpha";
  const auto record = [&](const std::string &name, const std::string &frames) {
    const TRun run = Record(Quoted(folder + name) + " --video " + Quoted(folder + name + ".mkv") + common + frames);
    ASSERT_EQ(run.Status, 0) << run.Errors;
  };
  record("whole", "");
  record("first", " --frames 1-40");
  record("second", " --frames 41-");
  const TClip whole = ReadClip(folder + "whole.mkv");
  const TClip first = ReadClip(folder + "first.mkv");
  const TClip second = ReadClip(folder + "second.mkv");
  ASSERT_EQ(whole.Pictures.size(), 93u);
  ASSERT_EQ(first.Pictures.size(), 40u);
  ASSERT_EQ(second.Pictures.size(), 53u);
  for (std::size_t frame = 0; frame < 93; ++frame)
    EXPECT_TRUE(whole.Pictures[frame] == (frame < 40 ? first.Pictures[frame] : second.Pictures[frame - 40]))
        << "frame " << frame + 1;
  // Ticks 1 to 40 in the first piece, the rest in the second.
  EXPECT_EQ(FileNames(folder + "first", ".png").size(), 4u);
  EXPECT_EQ(FileNames(folder + "second", ".png").size(), 26u);
  for (const std::string &name : FileNames(folder + "whole", ".png")) {
    const std::string piece = folder + (name < "frame-0041.png" ? "first/" : "second/");
    const std::string whole = folder + "whole/";
    EXPECT_TRUE(Contents(piece + name) == Contents(whole + name)) << name;
  }
  const std::vector<std::string> rows = Lines(Contents(folder + "whole/ticks.csv"));
  std::vector<std::string> joined = Lines(Contents(folder + "first/ticks.csv"));
  const std::vector<std::string> rest = Lines(Contents(folder + "second/ticks.csv"));
  ASSERT_FALSE(rest.empty());
  joined.insert(joined.end(), rest.begin() + 1, rest.end());
  EXPECT_TRUE(joined == rows);
}

TEST(RecorderFormats, H264PiecesJoinWithoutReencoding) {
  const std::string folder = Folder("h264-pieces");
  const std::string common = " --size 96x54 --fps 30000/1001 --quiet";
  for (const auto &[name, frames] :
       {std::pair{"whole.mp4", ""}, std::pair{"first.mp4", " --frames 1-45"}, std::pair{"second.mp4", " --frames 46-"}})
    ASSERT_EQ(Record("--video " + Quoted(folder + name) + (common + frames)).Status, 0) << name;
  ASSERT_TRUE(JoinByCopying({folder + "first.mp4", folder + "second.mp4"}, folder + "joined.mp4"));
  const TClip whole = ReadClip(folder + "whole.mp4");
  const TClip joined = ReadClip(folder + "joined.mp4");
  ASSERT_EQ(whole.Pictures.size(), 93u);
  ASSERT_EQ(joined.Pictures.size(), 93u);
  EXPECT_NEAR(joined.Seconds, whole.Seconds, 1e-3);
  for (std::size_t frame = 0; frame < 93; ++frame)
    EXPECT_LT(MeanDifference(joined.Pictures[frame], whole.Pictures[frame]), 2.0) << "frame " << frame + 1;
}

// titlefly-record's clips and animated pictures, run as a user runs it and read back with the
// libraries a player uses: FFmpeg's demuxers and decoders, libwebp's demuxer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <webp/demux.h>

namespace {

// The animation: 308 ticks 10 ms apart; the clip runs from the first tick to the last.
constexpr int kAnimationMilliseconds = 3070;

struct TRun {
  int Status = -1;
  std::string Output;
  std::string Errors;
};

std::string Contents(const std::string &fileName) {
  std::ifstream file(fileName);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// Runs the recorder in the program's folder (where the floor picture is). prefix goes before
// it in the shell (limits for the run).
TRun Record(const std::string &arguments, const std::string &prefix = "") {
  // Named after the test: ctest runs the tests of this file side by side.
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string output = ::testing::TempDir() + "recorder-" + test + "-stdout.txt";
  const std::string errors = ::testing::TempDir() + "recorder-" + test + "-stderr.txt";
  const std::string command = "cd " + Quoted(TITLEFLY_PROGRAM_DIR) + " && " + prefix + Quoted(TITLEFLY_RECORDER) + " " +
                              arguments + " >" + Quoted(output) + " 2>" + Quoted(errors);
  const int status = std::system(command.c_str());
  TRun run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Output = Contents(output);
  run.Errors = Contents(errors);
  return run;
}

// A fresh, empty folder for one test.
std::string Folder(const std::string &name) {
  std::string folder = ::testing::TempDir() + "recorder-" + name + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// What a player finds in a clip: the stream, the frames it decodes and their pictures.
struct TClip {
  AVCodecID Codec = AV_CODEC_ID_NONE;
  int Width = 0;
  int Height = 0;
  AVRational FrameRate{0, 1};
  // The first frame's start and the last frame's end, from their time stamps, in seconds.
  double Start = 1e9;
  double Seconds = 0;
  std::vector<std::vector<std::uint8_t>> Pictures;
};

TClip ReadClip(const std::string &fileName) {
  // A clip cut short ends in a partial packet; the readers' complaints about it are expected.
  av_log_set_level(AV_LOG_QUIET);
  TClip clip;
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, fileName.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "libavformat cannot open " << fileName;
    return clip;
  }
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    ADD_FAILURE() << "no video stream in " << fileName;
    avformat_close_input(&format);
    return clip;
  }
  const AVStream *stream = format->streams[index];
  clip.Codec = stream->codecpar->codec_id;
  clip.Width = stream->codecpar->width;
  clip.Height = stream->codecpar->height;
  clip.FrameRate = stream->avg_frame_rate;
  AVCodecContext *decoder = avcodec_alloc_context3(avcodec_find_decoder(clip.Codec));
  avcodec_parameters_to_context(decoder, stream->codecpar);
  decoder->thread_count = 1;
  avcodec_open2(decoder, decoder->codec, nullptr);
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      const double start = static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base);
      clip.Start = std::min(clip.Start, start);
      clip.Seconds = std::max(clip.Seconds, start + 1.0 / av_q2d(clip.FrameRate));
      std::vector<std::uint8_t> &picture = clip.Pictures.emplace_back();
      for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? frame->height : (frame->height + 1) / 2;
        const int bytes = plane == 0 ? frame->width : (frame->width + 1) / 2;
        for (int row = 0; row < rows; ++row) {
          const std::uint8_t *data = frame->data[plane] + static_cast<std::ptrdiff_t>(row) * frame->linesize[plane];
          picture.insert(picture.end(), data, data + bytes);
        }
      }
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
      receive();
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return clip;
}

struct TClipCase {
  const char *Name;
  AVCodecID Codec;
  int Fps;
};

} // namespace

TEST(RecorderClips, HaveTheAskedCodecRateSizeAndTheAnimationsLength) {
  const TClipCase cases[] = {{"clip.mp4", AV_CODEC_ID_H264, 10}, {"clip.webm", AV_CODEC_ID_VP9, 12}};
  const std::string folder = Folder("clips");
  for (const TClipCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string fileName = folder + c.Name;
    const TRun run = Record("--video " + Quoted(fileName) + " --size 160x90 --quiet --fps " + std::to_string(c.Fps));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    const TClip clip = ReadClip(fileName);
    EXPECT_EQ(clip.Codec, c.Codec);
    EXPECT_EQ(clip.Width, 160);
    EXPECT_EQ(clip.Height, 90);
    EXPECT_EQ(av_cmp_q(clip.FrameRate, AVRational{c.Fps, 1}), 0) << clip.FrameRate.num << "/" << clip.FrameRate.den;
    const double frames = static_cast<double>(clip.Pictures.size());
    EXPECT_NEAR(frames / c.Fps, kAnimationMilliseconds / 1000.0, 1.0 / c.Fps);
    // The pictures play from the start, one a frame time.
    EXPECT_NEAR(clip.Start, 0, 1e-3);
    EXPECT_NEAR(clip.Seconds, frames / c.Fps, 1e-3);
  }
}

TEST(RecorderClips, TwoRecordingsDecodeToTheSameFrames) {
  const std::string folder = Folder("twice");
  for (const char *name : {"first.mp4", "second.mp4"})
    ASSERT_EQ(Record("--video " + Quoted(folder + name) + " --size 160x90 --fps 10 --quiet").Status, 0);
  const TClip first = ReadClip(folder + "first.mp4");
  const TClip second = ReadClip(folder + "second.mp4");
  ASSERT_EQ(first.Pictures.size(), 31u);
  EXPECT_TRUE(first.Pictures == second.Pictures);
  // The title moves: the first and the last frame differ.
  EXPECT_NE(first.Pictures.front(), first.Pictures.back());
}

TEST(RecorderClips, AnimatedPictureHasTheFramesDurationsAndScaledSize) {
  const std::string fileName = Folder("webp") + "title.webp";
  const TRun run = Record("--animation " + Quoted(fileName) + " --size 320x180 --scale 160x90 --fps 10 --quiet");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  std::ifstream file(fileName, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const WebPData data{bytes.data(), bytes.size()};
  WebPDemuxer *demuxer = WebPDemux(&data);
  ASSERT_NE(demuxer, nullptr);
  EXPECT_EQ(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH), 160u);
  EXPECT_EQ(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT), 90u);
  EXPECT_TRUE(WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG);
  // Frames that show no change (the texts still far away, the camera far off at the end) are
  // merged into the one before, so up to 31 frames of 100 ms.
  const int frames = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT));
  EXPECT_GT(frames, 10);
  EXPECT_LE(frames, 31);
  int milliseconds = 0;
  WebPIterator iterator;
  if (WebPDemuxGetFrame(demuxer, 1, &iterator)) {
    do
      milliseconds += iterator.duration;
    while (WebPDemuxNextFrame(&iterator));
    WebPDemuxReleaseIterator(&iterator);
  }
  WebPDemuxDelete(demuxer);
  EXPECT_EQ(milliseconds, 3100);
  EXPECT_NEAR(milliseconds, kAnimationMilliseconds, 100);
}

TEST(RecorderClips, RefusesBadOutputsBeforeAnyWorkAndLeavesNoFile) {
  const std::string folder = Folder("refused");
  std::filesystem::create_directories(folder + "folder.mp4");
  std::filesystem::create_directories(folder + "folder.webp");
  struct Case {
    std::string Arguments;
    const char *Message;
  };
  const Case cases[] = {
      {"--video " + Quoted(folder + "clip.avi"), ".mp4 (H.264) or .webm (VP9)"},
      {"--animation " + Quoted(folder + "title.gif"), "is a .webp file"},
      {"--video " + Quoted(folder + "missing/clip.mp4"), "does not take new files"},
      {"--video /proc/titlefly-record-test.webm", "cannot write '/proc/titlefly-record-test.webm'"},
      {"--video " + Quoted(folder + "folder.mp4"), "it is a folder"},
      {"--animation " + Quoted(folder + "folder.webp"), "it is a folder"},
      {"--video " + Quoted(folder + "clip.mp4") + " --fps 0", "invalid --fps: '0'"},
      {"--video " + Quoted(folder + "clip.mp4") + " --size 0x0", "invalid width: '0'"},
      {"--video " + Quoted(folder + "clip.mp4") + " --size 100000x100000", "invalid width: '100000'"},
      {Quoted(folder + "frames") + " --every 0", "invalid --every: '0'"},
      {Quoted(folder + "frames") + " --png-level 10", "invalid --png-level: '10'"},
      {"", "nothing to record"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRun run = Record(c.Arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    EXPECT_TRUE(run.Errors.starts_with("titlefly-record: ")) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
  }
  std::vector<std::string> left;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.mp4", "folder.webp"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder + "folder.mp4"));
  EXPECT_TRUE(std::filesystem::is_empty(folder + "folder.webp"));
}

// The file stops growing part-way (a limit on file size stands in for a full disk): the
// recorder says so and ends with a failure, and what it wrote plays up to where it stopped.
TEST(RecorderClips, ClipCutShortByAFullDiskIsReportedAndStillPlays) {
  const std::string folder = Folder("full");
  for (const char *name : {"clip.mp4", "clip.webm"}) {
    SCOPED_TRACE(name);
    const std::string fileName = folder + name;
    // Ignoring SIGXFSZ turns the limit into a failing write (EFBIG); 64 blocks of 512 bytes.
    const TRun run = Record("--video " + Quoted(fileName) + " --size 320x180 --quiet", "trap '' XFSZ; ulimit -f 64; ");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    EXPECT_NE(run.Errors.find("cannot write '" + fileName + "'"), std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find("File too large"), std::string::npos) << run.Errors;
    const TClip clip = ReadClip(fileName);
    EXPECT_GT(clip.Pictures.size(), 5u);
    EXPECT_LT(clip.Pictures.size(), 93u);
  }
}

TEST(RecorderCommandLine, HelpListsEveryOptionWithItsDefault) {
  const TRun run = Record("--help");
  ASSERT_EQ(run.Status, 0);
  EXPECT_EQ(run.Errors, "");
  for (const char *option :
       {"--video", "--animation", "--size", "--scale", "--fps", "--every", "--png-level", "--quiet"}) {
    SCOPED_TRACE(option);
    const auto at = run.Output.find(std::string("  ") + option + " ");
    ASSERT_NE(at, std::string::npos) << run.Output;
    // The option's description, up to the next option, names its default.
    const auto next = run.Output.find("\n  --", at + 1);
    EXPECT_NE(run.Output.substr(at, next - at).find("default"), std::string::npos);
  }
}

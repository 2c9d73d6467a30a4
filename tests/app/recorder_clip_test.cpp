// titlefly-record's clips and animated pictures, run as a user runs it and read back with the
// libraries a player uses: FFmpeg's demuxers and decoders, libwebp's demuxer.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

// This run's own folder under the system's temporary folder (other checkouts' tests run side by
// side there), removed when the run ends.
class TRunFolder : public ::testing::Environment {
public:
  static const std::string &Path() {
    static const std::string path = [] {
      std::string pattern = ::testing::TempDir() + "recorder-XXXXXX";
      if (!mkdtemp(pattern.data()))
        std::abort();
      return pattern + "/";
    }();
    return path;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Path(), ignored);
  }
};
const auto *const RunFolderCleanup = ::testing::AddGlobalTestEnvironment(new TRunFolder);

// Runs the recorder in the program's folder (where the floor picture is). prefix goes before
// it in the shell (limits for the run).
TRun Record(const std::string &arguments, const std::string &prefix = "") {
  const std::string output = TRunFolder::Path() + "stdout.txt";
  const std::string errors = TRunFolder::Path() + "stderr.txt";
  const std::string command = "cd " + Quoted(TITLEFLY_PROGRAM_DIR) + " && " + prefix + Quoted(TITLEFLY_RECORDER) + " " +
                              arguments + " >" + Quoted(output) + " 2>" + Quoted(errors);
  const int status = std::system(command.c_str());
  TRun run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Output = Contents(output);
  run.Errors = Contents(errors);
  return run;
}

// A fresh, empty folder inside this run's own.
std::string Folder(const std::string &name) {
  std::string folder = TRunFolder::Path() + name + "/";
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
  int Width;
  int Height;
};

// An animated picture's frames as a player shows them: the whole canvas (RGBA) and the time
// it is replaced by the next, in milliseconds.
struct TShownFrame {
  int Until = 0;
  std::vector<std::uint8_t> Canvas;
};

std::vector<TShownFrame> ReadAnimation(const std::string &fileName) {
  const std::string bytes = Contents(fileName);
  const WebPData data{reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
  std::vector<TShownFrame> frames;
  if (!decoder) {
    ADD_FAILURE() << "libwebp cannot read " << fileName;
    return frames;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  const std::size_t size = std::size_t(info.canvas_width) * info.canvas_height * 4;
  std::uint8_t *canvas = nullptr;
  int until = 0;
  // The decoder gives the time each frame ends.
  while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &canvas, &until))
    frames.push_back({until, std::vector<std::uint8_t>(canvas, canvas + size)});
  WebPAnimDecoderDelete(decoder);
  return frames;
}

const TShownFrame &ShownAt(const std::vector<TShownFrame> &frames, int milliseconds) {
  for (const TShownFrame &frame : frames)
    if (milliseconds < frame.Until)
      return frame;
  return frames.back();
}

double MeanDifference(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
  if (a.size() != b.size() || a.empty())
    return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> FileNames(const std::string &folder, const std::string &ending) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(ending))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

TEST(RecorderClips, HaveTheAskedCodecRateSizeAndTheAnimationsLength) {
  // VP9 takes odd sides as they are.
  const TClipCase cases[] = {{"clip.mp4", AV_CODEC_ID_H264, 10, 160, 90}, {"clip.webm", AV_CODEC_ID_VP9, 12, 161, 91}};
  const std::string folder = Folder("clips");
  for (const TClipCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string fileName = folder + c.Name;
    const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    const TRun run =
        Record("--video " + Quoted(fileName) + " --size " + size + " --quiet --fps " + std::to_string(c.Fps));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    const TClip clip = ReadClip(fileName);
    EXPECT_EQ(clip.Codec, c.Codec);
    EXPECT_EQ(clip.Width, c.Width);
    EXPECT_EQ(clip.Height, c.Height);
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
      // Nothing silently changed or ignored.
      {"--video " + Quoted(folder + "clip.mp4") + " --size 161x91", "even sides: 160x90 or 162x92"},
      {"--video " + Quoted(folder + "clip.mp4") + " --size 320x180 --scale 160x91", "even sides: 160x90 or 160x92"},
      {"--video " + Quoted(folder + "clip.mp4") + " --every 2", "--every needs a FOLDER"},
      {"--animation " + Quoted(folder + "title.webp") + " --png-level 9", "--png-level needs a FOLDER"},
      {"--video " + Quoted(folder + "a.mp4") + " --video " + Quoted(folder + "b.mp4"), "one --video only"},
      {"--animation " + Quoted(folder + "a.webp") + " --animation " + Quoted(folder + "b.webp"),
       "one --animation only"},
      {Quoted(folder + "frames") + " --every 309", "--every 309 keeps no picture: the animation has 308 ticks"},
      // The cause is named.
      {"--video " + Quoted(folder + "missing/clip.mp4"), "No such file or directory"},
      {"--video " + Quoted(folder + std::string(300, 'a') + "/clip.mp4"), "File name too long"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRun run = Record(c.Arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    EXPECT_TRUE(run.Errors.starts_with("titlefly-record: ")) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
    // A long name is shortened in the middle.
    EXPECT_LT(run.Errors.size(), 200u) << run.Errors;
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

// The camera's orbit reads the world positions that the last validation left, so every tick
// must leave them as a painted frame does, whether or not its picture is kept.
TEST(RecorderTicks, EveryTickMovesTheTitleAsThoughItWerePainted) {
  const std::string reference = Folder("every-tick");
  ASSERT_EQ(Record(Quoted(reference) + " --size 64x36 --quiet").Status, 0);
  const std::string ticks = Contents(reference + "ticks.csv");
  // The camera circles the big letter at the distance 3.18748 to the last orbit tick.
  EXPECT_NE(ticks.find("\n138,Timer5,80,-2,-2,-2,-2,1,4.128"), std::string::npos);
  const std::string kept = Folder("kept");
  const std::string cases[] = {"--every 3", "--every 5 --video " + Quoted(kept + "clip.mp4") + " --fps 12",
                               "--every 7 --animation " + Quoted(kept + "title.webp") + " --fps 24"};
  for (const std::string &arguments : cases) {
    SCOPED_TRACE(arguments);
    const std::string folder = Folder("some-ticks");
    const TRun run = Record(Quoted(folder) + " --size 64x36 --quiet " + arguments);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_TRUE(Contents(folder + "ticks.csv") == ticks);
    const std::vector<std::string> pictures = FileNames(folder, ".png");
    EXPECT_GT(pictures.size(), 40u);
    for (const std::string &name : pictures)
      EXPECT_TRUE(Contents(folder + name) == Contents(reference + name)) << name;
  }
}

// A frame at time t shows what the last tick due by t left: the same as a recording that
// takes a frame at every tick (ticks are 10 ms apart) shows at t.
TEST(RecorderClips, FrameAtEachTimeShowsTheLastTickDueByThen) {
  const std::string folder = Folder("frame-times");
  const std::string common = " --size 96x54 --quiet";
  ASSERT_EQ(Record("--animation " + Quoted(folder + "every-tick.webp") + " --fps 100" + common).Status, 0);
  ASSERT_EQ(Record("--animation " + Quoted(folder + "clip.webp") + " --fps 30" + common).Status, 0);
  const std::vector<TShownFrame> everyTick = ReadAnimation(folder + "every-tick.webp");
  const std::vector<TShownFrame> clip = ReadAnimation(folder + "clip.webp");
  ASSERT_FALSE(everyTick.empty());
  ASSERT_FALSE(clip.empty());
  for (int frame = 0; frame * 1000 / 30 < kAnimationMilliseconds; ++frame) {
    // The whole millisecond the frame starts at, as the picture keeps it.
    const int at = (frame * 1000 + 29) / 30;
    // Near-lossless coding moves the least significant bits a little, differently in each file.
    EXPECT_LT(MeanDifference(ShownAt(clip, at).Canvas, ShownAt(everyTick, at).Canvas), 1.0) << at << " ms";
  }
}

// Starts the recorder in the program's folder with its standard error on a pipe.
pid_t StartRecorder(const std::vector<std::string> &arguments, int &errors) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (chdir(TITLEFLY_PROGRAM_DIR) != 0)
      _exit(127);
    std::vector<char *> argv{const_cast<char *>(TITLEFLY_RECORDER)};
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execv(TITLEFLY_RECORDER, argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  errors = pipeEnds[0];
  return pid;
}

// The next line the pipe brings, or what is left when it ends.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n')
    line += c;
  return line;
}

TEST(RecorderSignals, InterruptedRecordingKeepsWhatWasMade) {
  struct TCase {
    int Signal;
    int Status;
    const char *Name;
  };
  for (const TCase c : {TCase{SIGINT, 130, "SIGINT"}, TCase{SIGTERM, 143, "SIGTERM"}, TCase{SIGHUP, 129, "SIGHUP"}}) {
    SCOPED_TRACE(c.Name);
    const std::string folder = Folder("interrupted");
    int errors = -1;
    const pid_t pid = StartRecorder({folder + "frames", "--video", folder + "clip.mp4", "--animation",
                                     folder + "title.webp", "--size", "320x180", "--fps", "10"},
                                    errors);
    ASSERT_GT(pid, 0);
    // The first tenth is done: the recording is under way.
    const std::string first = ReadLine(errors);
    EXPECT_TRUE(first.starts_with("10 %")) << first;
    kill(pid, c.Signal);
    std::string rest;
    for (std::string line = ReadLine(errors); !line.empty(); line = ReadLine(errors))
      rest += line + "\n";
    close(errors);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.Status);
    // Progress lines, then one line that says what was kept.
    const std::vector<std::string> lines = Lines(rest);
    ASSERT_FALSE(lines.empty());
    const std::string &last = lines.back();
    const std::string stopped = std::string("titlefly-record: stopped by ") + c.Name + " at tick ";
    ASSERT_TRUE(last.starts_with(stopped)) << last;
    const int ticks = std::atoi(last.c_str() + stopped.size());
    EXPECT_GT(ticks, 20);
    EXPECT_LT(ticks, 308);
    EXPECT_NE(last.find(std::to_string(ticks) + " pictures"), std::string::npos) << last;
    // Every tick done has its row and its picture.
    EXPECT_EQ(Lines(Contents(folder + "frames/ticks.csv")).size(), static_cast<std::size_t>(ticks) + 1);
    EXPECT_EQ(FileNames(folder + "frames", ".png").size(), static_cast<std::size_t>(ticks));
    // The clip plays its frames to the last tick done (a frame every 10 ticks), and the
    // animated picture holds as many.
    const TClip clip = ReadClip(folder + "clip.mp4");
    const int frames = static_cast<int>(clip.Pictures.size());
    EXPECT_NEAR(frames, ticks / 10.0, 1.0);
    EXPECT_NE(last.find(std::to_string(frames) + " frames"), std::string::npos) << last;
    const std::vector<TShownFrame> picture = ReadAnimation(folder + "title.webp");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.back().Until, frames * 100);
  }
}

// Writes to /dev/full fail as on a full disk (ENOSPC): each output in turn is a link to it.
TEST(RecorderClips, FullDiskStopsAtTheFirstFailedWriteNamingTheCause) {
  struct TCase {
    const char *Link;
    const char *Arguments;
  };
  const TCase cases[] = {
      {"clip.mp4", "--video "},      {"clip.webm", "--video "}, {"title.webp", "--animation "},
      {"frames/frame-0001.png", ""}, {"frames/ticks.csv", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Link);
    const std::string folder = Folder("full-disk");
    std::filesystem::create_directories(folder + "frames");
    std::filesystem::create_symlink("/dev/full", folder + c.Link);
    const std::string output = folder + (*c.Arguments ? c.Link : "frames");
    const TRun run = Record(c.Arguments + Quoted(output) + " --size 640x360 --quiet");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(Lines(run.Errors).size(), 1u) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Link), std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find("No space left on device"), std::string::npos) << run.Errors;
    // Stopped at once: no later picture was made.
    EXPECT_FALSE(std::filesystem::exists(folder + "frames/frame-0002.png"));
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

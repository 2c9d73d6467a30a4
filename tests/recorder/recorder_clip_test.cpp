// titlefly-record's clips and animated pictures, run as a user runs it and read back with the
// libraries a player uses: FFmpeg's demuxers and decoders, libwebp's demuxer.
#include "recorder_run.h"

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

using namespace recorder_test;

namespace {

struct TClipCase {
  const char *Name;
  AVCodecID Codec;
  AVRational Fps;
  int Width;
  int Height;
};

} // namespace

TEST(RecorderClips, HaveTheAskedCodecRateSizeAndTheAnimationsLength) {
  // VP9 takes odd sides as they are; a fractional rate is written as the fraction itself.
  const TClipCase cases[] = {{"clip.mp4", AV_CODEC_ID_H264, {10, 1}, 160, 90},
                             {"clip.webm", AV_CODEC_ID_VP9, {12, 1}, 161, 91},
                             {"ntsc.mp4", AV_CODEC_ID_H264, {30000, 1001}, 96, 54},
                             {"film.webm", AV_CODEC_ID_VP9, {24000, 1001}, 96, 54}};
  const std::string folder = Folder("clips");
  for (const TClipCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string fileName = folder + c.Name;
    const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    const TRun run = Record("--video " + Quoted(fileName) + " --size " + size + " --quiet --fps " +
                            std::to_string(c.Fps.num) + "/" + std::to_string(c.Fps.den));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    const TClip clip = ReadClip(fileName);
    EXPECT_EQ(clip.Codec, c.Codec);
    EXPECT_EQ(clip.Width, c.Width);
    EXPECT_EQ(clip.Height, c.Height);
    EXPECT_EQ(av_cmp_q(clip.FrameRate, c.Fps), 0) << clip.FrameRate.num << "/" << clip.FrameRate.den;
    const double frames = static_cast<double>(clip.Pictures.size());
    const double frameSeconds = av_q2d(av_inv_q(c.Fps));
    EXPECT_NEAR(frames * frameSeconds, kAnimationMilliseconds / 1000.0, frameSeconds);
    // The pictures play from the start, one a frame time.
    EXPECT_NEAR(clip.Start, 0, 1e-3);
    EXPECT_NEAR(clip.Seconds, frames * frameSeconds, 1e-3);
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
  // Titles and rows, kept apart from the outputs.
  const std::string inputs = Folder("refused-inputs");
  const std::string bar = "--title " + Quoted(TITLEFLY_TEST_TITLES "/moving_bar.title");
  std::string broken = Contents(TITLEFLY_TEST_TITLES "/moving_bar.title");
  broken.replace(broken.find("key 3 4"), 7, "key 0 4");
  std::ofstream(inputs + "broken.title") << broken;
  std::ofstream(inputs + "rows.csv") << "name,offset\nA,1\nB,2\n";
  std::ofstream(inputs + "typo.csv") << "name,ofset\nA,1\n";
  std::ofstream(inputs + "quote.csv") << "name,offset\n\"A,1\n";
  const std::string rows = " --data " + Quoted(inputs + "rows.csv");
  struct Case {
    std::string Arguments;
    const char *Message;
  };
  const Case cases[] = {
      {"--video " + Quoted(folder + "clip.avi"), ".mp4 (H.264), .webm (VP9), .mkv (FFV1) or .mov (ProRes)"},
      // Transparency only where the format holds it; options only where they mean something.
      {"--video " + Quoted(folder + "clip.mp4") + " --alpha",
       "which has no transparency; use .mov (ProRes 4444), .webm (VP9), .mkv (FFV1), .webp or a FOLDER"},
      {"--video " + Quoted(folder + "clip.webm") + " --premultiplied", "--premultiplied needs --alpha"},
      {"--video " + Quoted(folder + "clip.webm") + " --crf 20", "--crf needs a --video ending in .mp4"},
      {"--video " + Quoted(folder + "clip.mp4") + " --preset quick", "invalid --preset: 'quick'"},
      {"--video " + Quoted(folder + "clip.mp4") + " --crf 52", "invalid --crf: '52' (0 to 51)"},
      {Quoted(folder + "frames") + " --motion-blur 4", "--motion-blur needs --video or --animation"},
      {"--video " + Quoted(folder + "clip.mkv") + " --motion-blur 17", "invalid --motion-blur: '17'"},
      {"--video " + Quoted(folder + "clip.mkv") + " --supersample 5", "invalid --supersample: '5'"},
      {"--video " + Quoted(folder + "clip.mkv") + " --samples 64",
       "--samples 64: OpenGL draws off-screen with at most"},
      {"--video " + Quoted(folder + "clip.mkv") + " --frames 5", "invalid --frames: '5' (A-B or A-"},
      {"--video " + Quoted(folder + "clip.mkv") + " --frames 9-3", "invalid --frames: '9-3'"},
      {"--video " + Quoted(folder + "clip.mkv") + " --frames 0-3", "invalid --frames: '0-3'"},
      {"--video " + Quoted(folder + "clip.mkv") + " --frames 94-",
       "--frames 94- starts past the clip's end: it has 93 frames"},
      {Quoted(folder + "frames") + " --frames 309-400",
       "--frames 309-400 starts past the animation's end: it has 308 ticks"},
      {"--video " + Quoted(folder + "clip.mov") + " --size 161x90",
       "a ProRes 422 HQ clip needs an even width: 160x90 or 162x90"},
      {"--video " + Quoted(folder + "clip.mov") + " --size 3840x2160 --supersample 2",
       "size 3840x2160 drawn 2 times over with 4 samples needs"},
      {"--animation " + Quoted(folder + "title.gif"), "is a .webp file"},
      {"--video " + Quoted(folder + "missing/clip.mp4"), "does not take new files"},
      {"--video /proc/titlefly-record-test.webm", "cannot write '/proc/titlefly-record-test.webm'"},
      {"--video " + Quoted(folder + "folder.mp4"), "it is a folder"},
      {"--animation " + Quoted(folder + "folder.webp"), "it is a folder"},
      {"--video " + Quoted(folder + "clip.mp4") + " --fps 0", "invalid --fps: '0'"},
      {"--video " + Quoted(folder + "clip.mp4") + " --fps 30000/0", "invalid --fps: '30000/0'"},
      {"--video " + Quoted(folder + "clip.mp4") + " --fps 241", "invalid --fps: '241' (N or N/D"},
      {"--video " + Quoted(folder + "clip.mp4") + " --fps 1/61", "invalid --fps: '1/61'"},
      {"--video " + Quoted(folder + "clip.mp4") + " --fps 29.97", "invalid --fps: '29.97'"},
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
      // Title files: what only a title has needs one, and what a title refuses is refused
      // before any work, at its place.
      {"--still 0 " + Quoted(folder + "still.png"), "--still needs --title FILE.title"},
      {"--video " + Quoted(folder + "clip.mkv") + " --set name=A", "--set needs --title FILE.title"},
      {"--video " + Quoted(folder + "clip.mkv") + " --data " + Quoted(inputs + "rows.csv"),
       "--data needs --title FILE.title"},
      {"--video " + Quoted(folder + "clip.mkv") + " -j 2", "--jobs needs --data"},
      {bar + " --fields --video " + Quoted(folder + "clip.mkv"), "--fields takes only --title"},
      {bar + " --still -1 " + Quoted(folder + "still.png"), "invalid --still: '-1'"},
      {bar + " --still 0 " + Quoted(folder + "still.jpg"), "a still is a .png file"},
      {bar + " --still 0 " + Quoted(folder + "still.png") + " --fps 10", "--fps needs a FOLDER, --video or"},
      {bar, "nothing to record: give a FOLDER, --video or --animation or --still"},
      {"--title " + Quoted(inputs + "none.title") + " --video " + Quoted(folder + "clip.mkv"), "none.title"},
      {"--title " + Quoted(inputs + "broken.title") + " --video " + Quoted(folder + "clip.mkv"),
       "broken.title:37:9: keys out of time order"},
      {bar + " --video " + Quoted(folder + "clip.mkv") + " --set size=3",
       "--set size: the title declares no field 'size'; it declares name, colour, offset, style"},
      {bar + " --video " + Quoted(folder + "clip.mkv") + " --set offset=3",
       "--set offset=3: expected a number within -2..2"},
      {bar + " --video " + Quoted(folder + "clip.mkv") + " --set name=\u4e2d", "is not a character of Windows-1251"},
      {bar + " --video " + Quoted(folder + "clip.mkv") + " --segment middle",
       "--segment middle: the title has no segment 'middle'; it has intro, hold, outro"},
      {bar + " --video " + Quoted(folder + "clip.mkv") + " --fps 10 --frames 31-",
       "--frames 31- starts past the title's end: it has 30 frames at 10/1 a second"},
      {bar + " --video " + Quoted(folder + "{name}.mkv") + " --data " + Quoted(inputs + "typo.csv"),
       "typo.csv:1:6: the title declares no field 'ofset'"},
      {bar + " --video " + Quoted(folder + "{name}.mkv") + " --data " + Quoted(inputs + "quote.csv"),
       "quote.csv:2:1: a quoted value is not closed"},
      {bar + " --video " + Quoted(folder + "{nme}.mkv") + rows, "{nme} is not a column of"},
      {bar + " --video " + Quoted(folder + "clip.mkv") + rows, "names no column: every row would write it"},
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
  for (const char *option : {"--video",  "--animation", "--alpha",     "--premultiplied", "--size",        "--scale",
                             "--fps",    "--frames",    "--samples",   "--supersample",   "--motion-blur", "--crf",
                             "--preset", "--every",     "--png-level", "--stage-times",   "--quiet",       "--title",
                             "--set",    "--still",     "--segment",   "--fields",        "--data",        "--jobs"}) {
    SCOPED_TRACE(option);
    const auto at = run.Output.find(std::string("  ") + option + " ");
    ASSERT_NE(at, std::string::npos) << run.Output;
    // The option's description, up to the next option, names its default.
    const auto next = run.Output.find("\n  --", at + 1);
    EXPECT_NE(run.Output.substr(at, next - at).find("default"), std::string::npos);
  }
}

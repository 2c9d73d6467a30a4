#include "recorder/recorder_options.h"

#include "platform/file_path.h"
#include "recorder/png_frame_writer.h"
#include "recorder/video_encoder.h"

#include <charconv>

const char *const RecorderHelp = R"(usage: titlefly-record [FOLDER] [--video CLIP] [--animation PICTURE] [options]

Plays the title off-screen on a virtual clock and records it; give at least one output.
  FOLDER             write every tick's frame as frame-0001.png, ... and ticks.csv there
                     (the folder is made when missing)
  --video CLIP       a video clip: .mp4 (H.264) or .webm (VP9) (default: none)
  --animation PICTURE
                     an animated picture: .webp, lossless (default: none)
  --size WxH         the size frames are drawn at (default 1280x720)
  --scale WxH        the size of the clip and the animated picture (default: --size)
  --fps RATE         frames a second of the clip and the animated picture: a whole number or
                     a fraction such as 30000/1001, up to 240 (default 30)
  --every N          only every Nth tick's PNG picture in FOLDER (default 1: every tick);
                     ticks.csv still has every tick
  --png-level N      PNG compression in FOLDER, 0 (none) to 9 (smallest, slowest) (default 1)
  --quiet            no progress on standard error (default: progress shown)
  --help             this text
  --version          the program's version
)";

namespace {

// The frame buffers of one size: the off-screen surface's colour and depth, the pixels read
// back and the picture written, about 15 bytes a pixel. Sizes whose buffers would pass this
// (an 8K frame fits) are refused before any work.
constexpr std::int64_t MaxFrameBufferBytes = std::int64_t(512) << 20;
constexpr std::int64_t FrameBytesPerPixel = 15;

bool WholeNumber(const std::string &text, int &value) {
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && stop == end && !text.empty() && text[0] != '-' && text[0] != '+';
}

} // namespace

TFrameRate ParseFrameRate(const TCommandLine &commandLine, const std::string &text, int most) {
  const auto slash = text.find('/');
  TFrameRate rate;
  rate.Den = 1;
  const bool read = WholeNumber(text.substr(0, slash), rate.Num) &&
                    (slash == std::string::npos || WholeNumber(text.substr(slash + 1), rate.Den));
  // A rate above most, or a frame longer than a minute, is no rate a clip plays at.
  if (!read || rate.Num <= 0 || rate.Den <= 0 || rate.Num > std::int64_t(most) * rate.Den ||
      std::int64_t(rate.Den) > std::int64_t(rate.Num) * 60)
    commandLine.Refuse("invalid --fps: '" + text + "' (N or N/D frames a second, up to " + std::to_string(most) + ")");
  return rate;
}

TRecorderOptions ParseRecorderOptions(TCommandLine &commandLine) {
  TRecorderOptions options;
  // The options given that only a FOLDER uses.
  std::string folderOnly;
  std::string arg;
  while (commandLine.Next(arg)) {
    if (arg == "--size") {
      const std::string text = commandLine.Value(arg);
      const TPixelSize size = commandLine.Size(text);
      options.Width = size.Width;
      options.Height = size.Height;
      const std::int64_t bytes = std::int64_t(options.Width) * options.Height * FrameBytesPerPixel;
      if (bytes > MaxFrameBufferBytes)
        commandLine.Refuse("size " + text + " needs " + std::to_string(bytes >> 20) +
                           " MB of frame buffers, past the limit of " + std::to_string(MaxFrameBufferBytes >> 20) +
                           " MB");
    } else if (arg == "--scale") {
      options.Scale = commandLine.Size(commandLine.Value(arg));
    } else if (arg == "--every") {
      options.Every = commandLine.PositiveNumber(commandLine.Value(arg), "--every");
      folderOnly = arg;
    } else if (arg == "--fps") {
      options.Rate = ParseFrameRate(commandLine, commandLine.Value(arg), 240);
    } else if (arg == "--png-level") {
      options.PngLevel = commandLine.Number(commandLine.Value(arg), "--png-level", 0, 9);
      folderOnly = arg;
    } else if (arg == "--video") {
      if (!options.Video.empty())
        commandLine.Refuse("one --video only");
      options.Video = commandLine.Value(arg);
      if (!VideoFormatOf(options.Video))
        commandLine.Refuse("cannot write '" + ShownName(options.Video) +
                           "': a clip is a .mp4 (H.264) or .webm (VP9) file");
    } else if (arg == "--animation") {
      if (!options.Animation.empty())
        commandLine.Refuse("one --animation only");
      options.Animation = commandLine.Value(arg);
      if (!HasExtension(options.Animation, ".webp"))
        commandLine.Refuse("cannot write '" + ShownName(options.Animation) + "': an animated picture is a .webp file");
    } else if (arg == "--quiet") {
      options.Quiet = true;
    } else if (arg.starts_with("-")) {
      commandLine.Refuse("unknown option " + arg + " (see --help)");
    } else if (options.Folder.empty()) {
      options.Folder = arg;
    } else {
      commandLine.Refuse("one output folder only");
    }
  }
  if (options.Folder.empty() && options.Video.empty() && options.Animation.empty())
    commandLine.Refuse("nothing to record: give a FOLDER, --video or --animation (see --help)");
  if (options.Folder.empty() && !folderOnly.empty())
    commandLine.Refuse(folderOnly + " needs a FOLDER: it is about the pictures there (see --help)");
  if (options.Scale.Width == 0)
    options.Scale = {options.Width, options.Height};
  if (!options.Video.empty())
    commandLine.OutputFile(options.Video);
  if (!options.Animation.empty())
    commandLine.OutputFile(options.Animation);
  return options;
}

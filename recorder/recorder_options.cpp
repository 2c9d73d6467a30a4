/*
 * Turns the recorder's arguments into TRecorderOptions in one pass, then refuses the combinations
 * that cannot be recorded. While reading, each argument is copied into Arguments. The positions of
 * the output names and of --data and --jobs are noted so that a batch can rebuild one command line
 * for each row. Options that belong only to a folder, a clip, an H.264 clip, a sequence or a title
 * file each remember the last such option given, so a refusal can name it. The frame-buffer
 * estimate is checked after all sizes are read, and the output files are handed to the command
 * line last.
 */
#include "recorder/recorder_options.h"

#include "platform/file_path.h"
#include "recorder/png_frame_writer.h"
#include "recorder/video_encoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numeric>
#include <optional>

// Its limits and defaults are written out apart from the checks below and the initialisers of
// TRecorderOptions, so the two must be kept in step.
const char *const RecorderHelp = R"(usage: titlefly-record [FOLDER] [--video CLIP] [--animation PICTURE] [options]
       titlefly-record --title FILE.title [--set NAME=VALUE]... [outputs] [options]
       titlefly-record --title FILE.title --fields

Plays the program's own title, or a title file, off-screen on a virtual clock and records it;
give at least one output.
  FOLDER             write every tick's frame as frame-0001.png, ... and ticks.csv there
                     (the folder is made when missing); a title's ticks are its frames
                     at --fps
  --video CLIP       a video clip, by its extension: .mp4 (H.264), .webm (VP9), .mkv (FFV1,
                     lossless), .mov (ProRes 422 HQ, or ProRes 4444 with --alpha)
                     (default: none)
  --animation PICTURE
                     an animated picture: .webp, lossless (default: none)
  --alpha            a transparent background in the PNG pictures, .webm, .mkv, .mov and
                     .webp; .mp4 cannot hold it (default: opaque)
  --premultiplied    with --alpha, colours premultiplied by alpha (default: straight)
  --size WxH         the size frames are drawn at (default 1280x720)
  --scale WxH        the size of the clip and the animated picture (default: --size)
  --fps RATE         frames a second of the clip and the animated picture: a whole number or
                     a fraction such as 30000/1001, up to 240 (default 30)
  --frames A-B       only frames A to B of the clip and the animated picture, and ticks A to
                     B in FOLDER, counted from 1, as in a whole recording; B may be left out
                     for the end (default: all)
  --samples N        samples a pixel for smooth edges, 1 (none) or what OpenGL offers
                     (default 4)
  --supersample N    draw at N times the size and scale down, 1 to 4 (default 1)
  --motion-blur N    each clip frame the mean of N moments of its time, 1 to 16 (default 1)
  --crf N            H.264 quality, 0 (lossless) to 51 (smallest) (default 20)
  --preset NAME      H.264 speed: ultrafast, superfast, veryfast, faster, fast, medium,
                     slow, slower or veryslow (default veryfast)
  --every N          only every Nth tick's PNG picture in FOLDER (default 1: every tick);
                     ticks.csv still has every tick
  --png-level N      PNG compression in FOLDER, 0 (none) to 9 (smallest, slowest) (default 1)
  --stage-times      where the time went (drawing, reading back, converting, encoding) on
                     standard error at the end (default: not shown)
  --quiet            no progress on standard error (default: progress shown)
Title files (docs/titles.md):
  --title FILE.title record this title instead of the program's own; its clock starts at 0
                     on the first frame (default: the program's own title)
  --set NAME=VALUE   give the title's field NAME the value VALUE; repeatable, the last of a
                     name wins (default: the field's own value)
  --still SECONDS FILE.png
                     the picture at SECONDS on the title's clock, an output of its own;
                     repeatable (default: none)
  --segment NAME     record only the title's segment NAME (default: the whole title)
  --fields           print the title's fields as JSON (name, type, default, limits) and
                     record nothing (default: off)
  --data ROWS.csv    one recording a row: the header names fields, each row gives them
                     values, and the outputs' names are patterns in which {NAME} is the
                     row's value of NAME and {#} the row's number (default: one recording)
  --jobs N, -j N     with --data, the rows recorded at once (default: one a processor)
  --help             this text
  --version          the program's version
)";

namespace {

// The frame buffers, refused past this before any work: the off-screen surface's colour and
// depth, its samples, the drawings in flight between the threads and the pictures written.
constexpr std::int64_t MaxFrameBufferBytes = std::int64_t(1536) << 20;

// Each drawn pixel counts 8 bytes, plus 8 per sample when multisampled, plus 4 * 4, plus 8 with
// motion blur; each written pixel counts 8. At 1280x720 with 4 samples this is 921600 × (8 + 32 +
// 16) + 921600 × 8 = 58982400 bytes, which is 56 MB.
std::int64_t FrameBufferBytes(const TRecorderOptions &options) {
  const std::int64_t drawn = std::int64_t(options.DrawWidth()) * options.DrawHeight();
  const std::int64_t written = std::int64_t(options.Width) * options.Height;
  const std::int64_t samples = options.Samples > 1 ? 8 * options.Samples : 0;
  const std::int64_t blur = options.MotionBlur > 1 ? 8 : 0;
  return drawn * (8 + samples + 4 * 4 + blur) + written * 8;
}

constexpr const char *Presets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                   "medium",    "slow",      "slower",   "veryslow"};

// Whole means digits only, up to the end, and within int, so "12x", "", "-3", "+3" and a value
// past int's range all give false.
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
  // Without a slash, substr(0, npos) is the whole text and Den stays 1. The limits are compared in
  // 64 bits so that most × Den cannot overflow. With most at 240, "241" and "1/61" are refused,
  // while "480/2" and "1/60" pass.
  const bool read = WholeNumber(text.substr(0, slash), rate.Num) &&
                    (slash == std::string::npos || WholeNumber(text.substr(slash + 1), rate.Den));
  // A rate above most, or a frame longer than a minute, is no rate a clip plays at.
  if (!read || rate.Num <= 0 || rate.Den <= 0 || rate.Num > std::int64_t(most) * rate.Den ||
      std::int64_t(rate.Den) > std::int64_t(rate.Num) * 60)
    commandLine.Refuse("invalid --fps: '" + text + "' (N or N/D frames a second, up to " + std::to_string(most) + ")");
  // Both numbers are positive here, so common is at least 1; "60000/2002" becomes 30000/1001.
  const int common = std::gcd(rate.Num, rate.Den);
  return {rate.Num / common, rate.Den / common};
}

namespace {

// "A-B" or "A-", counted from 1.
void ParseFrames(const TCommandLine &commandLine, const std::string &text, TRecorderOptions &options) {
  // The text is split at the first '-', so "-5" leaves an empty A and is refused. "10-" reads A
  // only, and Last keeps its default, the largest int.
  const auto dash = text.find('-');
  const std::string last = dash == std::string::npos ? "" : text.substr(dash + 1);
  if (dash == std::string::npos || !WholeNumber(text.substr(0, dash), options.First) || options.First < 1 ||
      (!last.empty() && (!WholeNumber(last, options.Last) || options.Last < options.First)))
    commandLine.Refuse("invalid --frames: '" + text + "' (A-B or A-, from 1, A up to B)");
  // This is kept apart from First and Last because their values alone cannot show whether --frames
  // was given: "1-" equals the defaults.
  options.FramesGiven = true;
}

// Seconds on the title's clock: a finite decimal number, not below 0.
double ParseStillTime(const TCommandLine &commandLine, const std::string &text) {
  // from_chars reads forms such as "2.5" or "1e1" and never a leading '+'; it also parses "inf"
  // and "nan", which isfinite then refuses.
  double seconds = 0;
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (error != std::errc{} || stop != end || text.empty() || !std::isfinite(seconds) || seconds < 0)
    commandLine.Refuse("invalid --still: '" + text + "' (seconds on the title's clock, from 0)");
  return seconds;
}

} // namespace

TRecorderOptions ParseRecorderOptions(TCommandLine &commandLine) {
  TRecorderOptions options;
  // The options given that only a FOLDER, only a clip and only an H.264 clip use.
  std::string folderOnly;
  std::string clipOnly;
  std::string h264Only;
  std::string sizeText = "1280x720";
  // Each argument is kept as given, for the recordings of --data's rows.
  const auto value = [&](const std::string &option) {
    options.Arguments.push_back(commandLine.Value(option));
    return options.Arguments.back();
  };
  // Records the index the value is about to take, before value pushes it: for "--video out.mp4" at
  // positions 4 and 5, OutputArguments gets 5.
  const auto output = [&](const std::string &option) {
    options.OutputArguments.push_back(options.Arguments.size());
    return value(option);
  };
  // Like the three above, these keep only the last option of their kind, and each is checked once
  // after the loop.
  std::string titleOnly;
  std::string sequenceOnly;
  std::string arg;
  // Most single-valued options take the last value given. --video, --animation, --title and --data
  // are refused when repeated, while --set and --still accumulate.
  while (commandLine.Next(arg)) {
    // The option goes in first, so value's push puts its argument right after it.
    options.Arguments.push_back(arg);
    if (arg == "--size") {
      sizeText = value(arg);
      const TPixelSize size = commandLine.Size(sizeText);
      options.Width = size.Width;
      options.Height = size.Height;
    } else if (arg == "--scale") {
      options.Scale = commandLine.Size(value(arg));
    } else if (arg == "--every") {
      options.Every = commandLine.PositiveNumber(value(arg), "--every");
      folderOnly = arg;
    } else if (arg == "--fps") {
      // The rate is capped at 240 frames a second, as the help text states.
      options.Rate = ParseFrameRate(commandLine, value(arg), 240);
      sequenceOnly = arg;
    } else if (arg == "--png-level") {
      // The level goes unchanged to TPngFrameWriter and from there to libpng's compression level.
      options.PngLevel = commandLine.Number(value(arg), "--png-level", 0, 9);
      folderOnly = arg;
    } else if (arg == "--alpha") {
      options.Alpha = true;
    } else if (arg == "--premultiplied") {
      options.Premultiplied = true;
    } else if (arg == "--samples") {
      options.Samples = commandLine.PositiveNumber(value(arg), "--samples", 64);
      // This tells an explicit 4 apart from the default 4.
      options.SamplesGiven = true;
    } else if (arg == "--supersample") {
      options.Supersample = commandLine.PositiveNumber(value(arg), "--supersample", 4);
    } else if (arg == "--motion-blur") {
      options.MotionBlur = commandLine.PositiveNumber(value(arg), "--motion-blur", 16);
      clipOnly = arg;
    } else if (arg == "--frames") {
      ParseFrames(commandLine, value(arg), options);
      sequenceOnly = arg;
    } else if (arg == "--crf") {
      options.Crf = commandLine.Number(value(arg), "--crf", 0, 51);
      h264Only = arg;
    } else if (arg == "--preset") {
      options.Preset = value(arg);
      // The preset is compared exactly against the nine names in Presets, so case matters and
      // "Fast" is refused.
      if (std::find(std::begin(Presets), std::end(Presets), options.Preset) == std::end(Presets))
        commandLine.Refuse("invalid --preset: '" + options.Preset + "' (ultrafast to veryslow, see --help)");
      h264Only = arg;
    } else if (arg == "--stage-times") {
      options.StageTimes = true;
    } else if (arg == "--video") {
      if (!options.Video.empty())
        commandLine.Refuse("one --video only");
      options.Video = output(arg);
      // VideoFormatOf reads the extension after the last dot in any case, so "Out.MP4" is
      // accepted, while "clip" and "dir.v/clip" are refused.
      if (!VideoFormatOf(options.Video))
        commandLine.Refuse("cannot write '" + ShownName(options.Video) +
                           "': a clip is a .mp4 (H.264), .webm (VP9), .mkv (FFV1) or .mov (ProRes) file");
    } else if (arg == "--animation") {
      if (!options.Animation.empty())
        commandLine.Refuse("one --animation only");
      options.Animation = output(arg);
      if (!HasExtension(options.Animation, ".webp"))
        commandLine.Refuse("cannot write '" + ShownName(options.Animation) + "': an animated picture is a .webp file");
    } else if (arg == "--quiet") {
      options.Quiet = true;
    } else if (arg == "--title") {
      if (!options.Title.empty())
        commandLine.Refuse("one --title only");
      options.Title = value(arg);
    } else if (arg == "--set") {
      options.Settings.push_back(value(arg));
      titleOnly = arg;
    } else if (arg == "--still") {
      // A braced list is evaluated left to right, so the seconds are read before the file. For
      // "--still 2.5 a.png", the option, "2.5" and "a.png" enter Arguments in that order, and only
      // the file's index goes to OutputArguments.
      options.Stills.push_back({ParseStillTime(commandLine, value(arg)), output(arg)});
      if (!HasExtension(options.Stills.back().File, ".png"))
        commandLine.Refuse("cannot write '" + ShownName(options.Stills.back().File) + "': a still is a .png file");
      titleOnly = arg;
    } else if (arg == "--segment") {
      options.Segment = value(arg);
      // --segment counts as both kinds, so it needs a title and a sequence output.
      titleOnly = sequenceOnly = arg;
    } else if (arg == "--fields") {
      options.Fields = true;
      titleOnly = arg;
    } else if (arg == "--data") {
      if (!options.Data.empty())
        commandLine.Refuse("one --data only");
      // --data notes both its own index and its value's, so a row's command line can drop the
      // pair: for "--data rows.csv" at 6 and 7, BatchArguments gets 6 and then 7.
      options.BatchArguments.push_back(options.Arguments.size() - 1);
      options.Data = value(arg);
      options.BatchArguments.push_back(options.Arguments.size() - 1);
      titleOnly = arg;
    } else if (arg == "--jobs" || arg == "-j") {
      options.BatchArguments.push_back(options.Arguments.size() - 1);
      // Up to 1024 rows may be recorded at once.
      options.Jobs = commandLine.PositiveNumber(value(arg), arg, 1024);
      options.BatchArguments.push_back(options.Arguments.size() - 1);
    } else if (arg.starts_with("-")) {
      commandLine.Refuse("unknown option " + arg + " (see --help)");
    } else if (options.Folder.empty()) {
      // A positional folder is an output name like the files, and its index is noted the same way.
      options.OutputArguments.push_back(options.Arguments.size() - 1);
      options.Folder = arg;
    } else {
      commandLine.Refuse("one output folder only");
    }
  }
  // This is checked first, so --fields or --set without --title is refused for that reason rather
  // than a later one.
  if (options.Title.empty() && !titleOnly.empty())
    commandLine.Refuse(titleOnly + " needs --title FILE.title: it is about a title file (see --help)");
  const bool sequence = !options.Folder.empty() || !options.Video.empty() || !options.Animation.empty();
  // Three arguments can only be "--title FILE" and "--fields" in either order; anything else given
  // alongside them is refused.
  if (options.Fields && (options.Arguments.size() != 3 || options.Title.empty()))
    commandLine.Refuse("--fields takes only --title: it prints the title's fields and records nothing");
  // With --fields nothing else is checked, because nothing is recorded.
  if (options.Fields)
    return options;
  if (options.Jobs != 0 && options.Data.empty())
    commandLine.Refuse("--jobs needs --data: it is the number of rows recorded at once");
  // A title can be recorded through stills alone, so the message offers --still only when --title
  // was given.
  if (!sequence && options.Stills.empty())
    commandLine.Refuse(std::string("nothing to record: give a FOLDER, --video or --animation") +
                       (options.Title.empty() ? "" : " or --still") + " (see --help)");
  // --fps, --frames and --segment shape a sequence, so stills alone cannot take them.
  if (!sequence && !sequenceOnly.empty())
    commandLine.Refuse(sequenceOnly +
                       " needs a FOLDER, --video or --animation: a --still is one picture on the title's clock");
  if (options.Folder.empty() && !folderOnly.empty())
    commandLine.Refuse(folderOnly + " needs a FOLDER: it is about the pictures there (see --help)");
  if (options.Video.empty() && options.Animation.empty() && !clipOnly.empty())
    commandLine.Refuse(clipOnly + " needs --video or --animation: it is about a clip's frames (see --help)");
  // An empty Video gives nullopt, which compares unequal to vfMp4, so --crf or --preset without
  // any --video is refused too.
  const std::optional<TVideoFormat> format = VideoFormatOf(options.Video);
  if (format != TVideoFormat::vfMp4 && !h264Only.empty())
    commandLine.Refuse(h264Only + " needs a --video ending in .mp4: it is about H.264 clips (see --help)");
  if (options.Premultiplied && !options.Alpha)
    commandLine.Refuse("--premultiplied needs --alpha: only a transparent background has it");
  // Only a --video is checked here: without one, format is nullopt, and a FOLDER's pictures and
  // .webp pass.
  if (options.Alpha && format && !HoldsAlpha(*format))
    commandLine.Refuse("--alpha: '" + ShownName(options.Video) +
                       "' would be H.264 in .mp4, which has no transparency; use .mov (ProRes 4444), .webm (VP9), "
                       ".mkv (FFV1), .webp or a FOLDER");
  // This runs after the loop, so the size, samples, supersampling and blur are all known, whatever
  // their order on the command line.
  const std::int64_t bytes = FrameBufferBytes(options);
  if (bytes > MaxFrameBufferBytes) {
    // For example, --size 3840x2160 --supersample 4 draws 15360x8640 pixels. With the default 4
    // samples that is 132710400 × 56 + 8294400 × 8 bytes, about 7150 MB, refused as " drawn 4
    // times over with 4 samples".
    std::string how = options.Supersample > 1 ? " drawn " + std::to_string(options.Supersample) + " times over" : "";
    if (options.Samples > 1)
      how += " with " + std::to_string(options.Samples) + " samples";
    commandLine.Refuse("size " + sizeText + how + " needs " + std::to_string(bytes >> 20) +
                       " MB of frame buffers, past the limit of " + std::to_string(MaxFrameBufferBytes >> 20) + " MB");
  }
  // A Scale width of 0 is taken as no --scale, so the clip and the animated picture get the frame
  // size.
  if (options.Scale.Width == 0)
    options.Scale = {options.Width, options.Height};
  // A row's names are known only when its row is read.
  if (!options.Data.empty())
    return options;
  if (!options.Video.empty())
    commandLine.OutputFile(options.Video);
  if (!options.Animation.empty())
    commandLine.OutputFile(options.Animation);
  // Each still's file is checked as an output, like the clip and the animated picture.
  for (const TRecorderOptions::TStill &still : options.Stills)
    commandLine.OutputFile(still.File);
  return options;
}

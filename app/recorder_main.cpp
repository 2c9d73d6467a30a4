// titlefly-record: plays the title program off-screen, without an X server, into pictures and
// clips: a folder with every tick's frame as a PNG picture and every tick as a row of
// ticks.csv, a video clip (MP4 or WebM) and an animated WebP picture, in any combination.
//
// The same description, handlers and engine as the program; a virtual clock stands in for the
// timers, so the output is the same from run to run however long a frame takes. Per-tick
// pictures are taken after their tick; clips take their frames at the clip's frame times on
// the virtual clock, so they play at the speed the timers set, and the ticks between two
// frame times still move the title. Messages that the program shows in boxes (a missing floor
// picture) go to standard error instead, and the recording goes on.
#include "app/main_window.h"
#include "app/virtual_clock.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "platform/file_path.h"
#include "recorder/png_frame_writer.h"
#include "recorder/progress.h"
#include "recorder/video_encoder.h"
#include "recorder/webp_animation.h"
#include "scene/camera.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/timer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultFps = 30;

const char *const kHelp = R"(usage: titlefly-record [FOLDER] [--video CLIP] [--animation PICTURE] [options]

Plays the title off-screen on a virtual clock and records it; give at least one output.
  FOLDER             write every tick's frame as frame-0001.png, ... and ticks.csv there
                     (the folder is made when missing)
  --video CLIP       a video clip: .mp4 (H.264) or .webm (VP9) (default: none)
  --animation PICTURE
                     an animated picture: .webp, lossless (default: none)
  --size WxH         the size frames are drawn at (default 1280x720)
  --scale WxH        the size of the clip and the animated picture (default: --size)
  --fps N            frames a second of the clip and the animated picture (default 30)
  --every N          only every Nth tick's PNG picture in FOLDER (default 1: every tick)
  --png-level N      PNG compression, 0 (none) to 9 (smallest, slowest) (default 1)
  --quiet            no progress on standard error (default: progress shown)
  --help             this text
  --version          the program's version
)";

struct TOptions {
  std::string Folder;
  std::string Video;
  std::string Animation;
  int Width = 1280;
  int Height = 720;
  TPixelSize Scale;
  int Fps = kDefaultFps;
  int Every = 1;
  int PngLevel = TPngFrameWriter::kDefaultLevel;
  bool Quiet = false;
};

// The frame buffers of one size: the off-screen surface's colour and depth, the pixels read
// back and the picture written, about 15 bytes a pixel. Sizes whose buffers would pass this
// (an 8K frame fits) are refused before any work.
constexpr std::int64_t MaxFrameBufferBytes = std::int64_t(512) << 20;
constexpr std::int64_t FrameBytesPerPixel = 15;

TOptions ParseOptions(TCommandLine &commandLine) {
  TOptions options;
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
    } else if (arg == "--fps") {
      options.Fps = commandLine.PositiveNumber(commandLine.Value(arg), "--fps", 240);
    } else if (arg == "--png-level") {
      options.PngLevel = commandLine.Number(commandLine.Value(arg), "--png-level", 0, 9);
    } else if (arg == "--video") {
      options.Video = commandLine.Value(arg);
      if (!VideoFormatOf(options.Video))
        commandLine.Refuse("cannot write '" + options.Video + "': a clip is a .mp4 (H.264) or .webm (VP9) file");
    } else if (arg == "--animation") {
      options.Animation = commandLine.Value(arg);
      if (!HasExtension(options.Animation, ".webp"))
        commandLine.Refuse("cannot write '" + options.Animation + "': an animated picture is a .webp file");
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
  if (options.Scale.Width == 0)
    options.Scale = {options.Width, options.Height};
  if (!options.Video.empty())
    commandLine.OutputFile(options.Video);
  if (!options.Animation.empty())
    commandLine.OutputFile(options.Animation);
  return options;
}

// The folder exists (made when missing) and takes new files.
void PrepareFolder(const TCommandLine &commandLine, const std::string &folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK) != 0)
    commandLine.Refuse("cannot write to folder '" + folder + "'");
}

// How many ticks the animation takes from the description's start, and when the last one is
// due: each text moves to -2 in whole steps on its own timer, then 80 orbit ticks and 170
// back-away ticks.
struct TExpectedRun {
  int Ticks = 0;
  std::uint64_t End = 0;
};

TExpectedRun ExpectedRun(const TForm1 &form) {
  struct TPhase {
    const TSpaceText *Text;
    double Step;
    const TTimer *Timer;
  };
  const std::array<TPhase, 4> flights = {{{form.SpaceText1, 5, form.Timer1},
                                          {form.SpaceText2, 10, form.Timer2},
                                          {form.SpaceText3, 10, form.Timer3},
                                          {form.SpaceText4, 5, form.Timer4}}};
  TExpectedRun run;
  // The period each timer ticks at once it is enabled (most start disabled).
  const auto add = [&run](int ticks, const TTimer *timer) {
    run.Ticks += ticks;
    run.End += static_cast<std::uint64_t>(ticks) * std::max(timer->Interval(), TTimer::kMinimumInterval);
  };
  for (const TPhase &flight : flights)
    add(std::max(1, static_cast<int>(std::ceil((-2.0 - flight.Text->Position().Z()) / flight.Step))), flight.Timer);
  add(80, form.Timer5);
  add(170, form.Timer6);
  return run;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The clip's frames fall at first + number / fps seconds on the virtual clock.
struct TClipTimes {
  std::uint64_t First = 0;
  int Fps = kDefaultFps;

  // Frame number is due before the time at (milliseconds).
  bool Before(int number, std::uint64_t at) const {
    return First * Fps + static_cast<std::uint64_t>(number) * 1000 < at * Fps;
  }
  // Frames from the first up to (not including) the time end.
  int Count(std::uint64_t end) const {
    const std::uint64_t span = end > First ? (end - First) * Fps : 0;
    return std::max(1, static_cast<int>((span + 999) / 1000));
  }
};

// The viewer's picture of the present state, read back once however many outputs take it.
class TFrameReader {
public:
  TFrameReader(TGLStageViewer &viewer, int width, int height) : m_Viewer(viewer) {
    m_Frame.Width = width;
    m_Frame.Height = height;
  }

  // The state has moved on: the next frame is drawn anew.
  void Invalidate() { m_Current = false; }

  TFrame Frame(int number) {
    if (!m_Current) {
      m_Viewer.PaintFrame();
      m_Viewer.ReadOffscreenPixels(m_Pixels);
      m_Frame.Pixels = m_Pixels;
      m_Current = true;
    }
    TFrame frame = m_Frame;
    frame.Number = number;
    return frame;
  }

private:
  TGLStageViewer &m_Viewer;
  std::vector<std::uint8_t> m_Pixels;
  TFrame m_Frame;
  bool m_Current = false;
};

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("titlefly-record", argc, argv, kHelp);
  const TOptions options = ParseOptions(commandLine);
  if (!options.Folder.empty())
    PrepareFolder(commandLine, options.Folder);

  // The outputs that take the clip's frames; each is opened before any work so that a name or
  // a codec it cannot use is refused at once.
  std::vector<std::unique_ptr<TFrameSink>> clips;
  try {
    if (!options.Video.empty())
      clips.push_back(std::make_unique<TVideoEncoder>(options.Video, *VideoFormatOf(options.Video), options.Fps,
                                                      options.Width, options.Height, options.Scale.Width,
                                                      options.Scale.Height));
    if (!options.Animation.empty())
      clips.push_back(
          std::make_unique<TWebPAnimation>(options.Animation, options.Fps, options.Scale.Width, options.Scale.Height));
  } catch (const Exception &error) {
    clips.clear();
    commandLine.Refuse(error.Message());
  }
  std::unique_ptr<TPngFrameWriter> pictures;
  std::ofstream ticks;
  if (!options.Folder.empty()) {
    pictures = std::make_unique<TPngFrameWriter>(options.Folder, options.PngLevel);
    ticks.open(options.Folder + "/ticks.csv");
    if (!ticks) {
      clips.clear();
      commandLine.Refuse("cannot write to folder '" + options.Folder + "'");
    }
  }

  TApplication application;
  // What the program shows in error boxes is reported here; the recording goes on.
  application.OnException = [](TPersistent *, const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
  };
  RegisterMainWindowClasses();
  try {
    application.CreateForm(Form1);
    Form1->GLStageViewer1->AttachOffscreen(options.Width, options.Height);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }

  TForm1 &form = *Form1;
  TVirtualClock clock({form.Timer1, form.Timer2, form.Timer3, form.Timer4, form.Timer5, form.Timer6});
  const TExpectedRun expected = ExpectedRun(form);
  const TClipTimes clipTimes{clock.NextDue().value_or(0), options.Fps};
  TProgress progress((pictures ? expected.Ticks / options.Every : 0) +
                         (clips.empty() ? 0 : clipTimes.Count(expected.End)),
                     options.Quiet);
  TFrameReader reader(*form.GLStageViewer1, options.Width, options.Height);
  int done = 0;
  int clipFrames = 0;
  const auto writeClipFrame = [&] {
    const TFrame frame = reader.Frame(clipFrames++);
    for (const auto &clip : clips)
      clip->Write(frame);
    progress.Update(++done);
  };
  if (pictures)
    ticks << "tick,timer,counter,text1_z,text2_z,text3_z,text4_z,mesh_visible,camera_x,camera_y,camera_z\n";
  try {
    form.GLStageViewer1->PaintFrame(); // the start, before the first tick
    for (int tick = 1; !application.Terminated(); ++tick) {
      const std::optional<std::uint64_t> due = clock.NextDue();
      if (!due)
        break;
      // The clip's frames until this tick show the state the last tick left.
      while (!clips.empty() && clipTimes.Before(clipFrames, *due))
        writeClipFrame();
      TTimer *timer = clock.Tick();
      reader.Invalidate();
      if (!pictures)
        continue;
      if (tick % options.Every == 0) {
        pictures->Write(reader.Frame(tick));
        progress.Update(++done);
      }
      const TVector4 &camera = form.GLCamera1->Position().Values();
      ticks << tick << ',' << timer->Name() << ',' << TickCounter << ',' << Number(form.SpaceText1->Position().Z())
            << ',' << Number(form.SpaceText2->Position().Z()) << ',' << Number(form.SpaceText3->Position().Z()) << ','
            << Number(form.SpaceText4->Position().Z()) << ',' << (form.Mesh1->Visible() ? 1 : 0) << ','
            << Number(camera[0]) << ',' << Number(camera[1]) << ',' << Number(camera[2]) << '\n';
    }
    // An animation that ends on its first tick still makes a clip of one frame.
    if (!clips.empty() && clipFrames == 0)
      writeClipFrame();
    for (const auto &clip : clips)
      clip->Finish();
  } catch (const std::exception &error) {
    progress.Finish();
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  progress.Finish();
  if (pictures) {
    ticks.close();
    if (!ticks)
      commandLine.Refuse("cannot write ticks.csv in '" + options.Folder + "'");
  }
  return 0;
}

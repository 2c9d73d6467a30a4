// titlefly-record: plays the title program off-screen, without an X server, into pictures and
// clips: a folder with every tick's frame as a PNG picture and every tick as a row of
// ticks.csv, a video clip (MP4 or WebM) and an animated WebP picture, in any combination.
//
// The same description, handlers and engine as the program; a virtual clock stands in for the
// timers, so the output is the same from run to run however long a frame takes. Every tick
// moves the title exactly as in the program, whether or not its picture is kept. Per-tick
// pictures are taken after their tick; clips take their frames at the clip's frame times on
// the virtual clock, so they play at the speed the timers set. Messages that the program shows
// in boxes (a missing floor picture) go to standard error instead, and the recording goes on.
//
// SIGINT, SIGTERM and SIGHUP end the recording after the tick under way: every output is
// closed as at the end, so that what was made so far plays.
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
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/timer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
  --every N          only every Nth tick's PNG picture in FOLDER (default 1: every tick);
                     ticks.csv still has every tick
  --png-level N      PNG compression in FOLDER, 0 (none) to 9 (smallest, slowest) (default 1)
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
  // The options given that only a FOLDER uses.
  std::string FolderOnly;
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
      options.FolderOnly = arg;
    } else if (arg == "--fps") {
      options.Fps = commandLine.PositiveNumber(commandLine.Value(arg), "--fps", 240);
    } else if (arg == "--png-level") {
      options.PngLevel = commandLine.Number(commandLine.Value(arg), "--png-level", 0, 9);
      options.FolderOnly = arg;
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
  if (options.Folder.empty() && !options.FolderOnly.empty())
    commandLine.Refuse(options.FolderOnly + " needs a FOLDER: it is about the pictures there (see --help)");
  if (options.Scale.Width == 0)
    options.Scale = {options.Width, options.Height};
  if (!options.Video.empty())
    commandLine.OutputFile(options.Video);
  if (!options.Animation.empty())
    commandLine.OutputFile(options.Animation);
  return options;
}

// The folder exists (made when missing) and takes new files. Returns the outermost folder it
// made, if any, for taking back a refused recording's folder.
std::string PrepareFolder(const TCommandLine &commandLine, const std::string &folder) {
  std::error_code error;
  std::filesystem::path made;
  for (std::filesystem::path missing = folder; !missing.empty() && !std::filesystem::exists(missing, error);
       missing = missing.parent_path())
    made = missing;
  std::filesystem::create_directories(folder, error);
  std::string cause;
  if (error)
    cause = error.message();
  else if (!std::filesystem::is_directory(folder, error))
    cause = "it is not a folder";
  else if (access(folder.c_str(), W_OK) != 0)
    cause = std::strerror(errno);
  if (!cause.empty())
    commandLine.Refuse("cannot write to folder '" + ShownName(folder) + "': " + cause);
  return made.string();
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

// ticks.csv, one row a tick, each row written through at once: a recording cut short keeps
// every tick done, and a full disk is found on the first row it refuses.
class TTicksFile {
public:
  explicit TTicksFile(const std::string &folder) : m_Name(folder + "/ticks.csv") {
    m_File = std::fopen(m_Name.c_str(), "w");
    if (!m_File)
      Fail();
  }
  ~TTicksFile() {
    if (m_File)
      std::fclose(m_File);
  }
  TTicksFile(const TTicksFile &) = delete;
  TTicksFile &operator=(const TTicksFile &) = delete;

  void Write(const std::string &row) {
    if (std::fputs(row.c_str(), m_File) < 0 || std::fflush(m_File) != 0)
      Fail();
  }
  void Close() {
    std::FILE *file = m_File;
    m_File = nullptr;
    if (std::fclose(file) != 0)
      Fail();
  }

private:
  [[noreturn]] void Fail() const {
    throw Exception("cannot write '" + ShownName(m_Name) + "': " + std::strerror(errno));
  }

  std::string m_Name;
  std::FILE *m_File = nullptr;
};

volatile std::sig_atomic_t StopSignal = 0;

extern "C" void NoteStopSignal(int signal) { StopSignal = signal; }

// From here on the signals that end a program end the recording at the next tick instead.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  // Writes under way finish rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

const char *SignalName(int signal) {
  switch (signal) {
  case SIGINT: return "SIGINT";
  case SIGTERM: return "SIGTERM";
  default: return "SIGHUP";
  }
}

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("titlefly-record", argc, argv, kHelp);
  const TOptions options = ParseOptions(commandLine);
  const std::string madeFolder = options.Folder.empty() ? "" : PrepareFolder(commandLine, options.Folder);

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
  const TExpectedRun expected = ExpectedRun(form);
  if (options.Every > expected.Ticks) {
    if (!madeFolder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(madeFolder, ignored);
    }
    commandLine.Refuse("--every " + std::to_string(options.Every) + " keeps no picture: the animation has " +
                       std::to_string(expected.Ticks) + " ticks");
  }

  // The outputs that take the clip's frames; each is opened before any work so that a name or
  // a codec it cannot use is refused at once.
  std::vector<std::unique_ptr<TFrameSink>> clips;
  std::vector<std::string> clipNames;
  std::unique_ptr<TPngFrameWriter> pictures;
  std::unique_ptr<TTicksFile> ticks;
  try {
    if (!options.Video.empty()) {
      clips.push_back(std::make_unique<TVideoEncoder>(options.Video, *VideoFormatOf(options.Video), options.Fps,
                                                      options.Width, options.Height, options.Scale.Width,
                                                      options.Scale.Height));
      clipNames.push_back(options.Video);
    }
    if (!options.Animation.empty()) {
      clips.push_back(
          std::make_unique<TWebPAnimation>(options.Animation, options.Fps, options.Scale.Width, options.Scale.Height));
      clipNames.push_back(options.Animation);
    }
    if (!options.Folder.empty()) {
      pictures = std::make_unique<TPngFrameWriter>(options.Folder, options.PngLevel);
      ticks = std::make_unique<TTicksFile>(options.Folder);
    }
  } catch (const Exception &error) {
    clips.clear();
    commandLine.Refuse(error.Message());
  }

  TVirtualClock clock({form.Timer1, form.Timer2, form.Timer3, form.Timer4, form.Timer5, form.Timer6});
  TGLStage &scene = *form.GLStage1;
  const TClipTimes clipTimes{clock.NextDue().value_or(0), options.Fps};
  TProgress progress((pictures ? expected.Ticks / options.Every : 0) +
                         (clips.empty() ? 0 : clipTimes.Count(expected.End)),
                     options.Quiet);
  TFrameReader reader(*form.GLStageViewer1, options.Width, options.Height);
  int done = 0;
  int clipFrames = 0;
  int ticksDone = 0;
  int picturesKept = 0;
  const auto writeClipFrame = [&] {
    const TFrame frame = reader.Frame(clipFrames++);
    for (const auto &clip : clips)
      clip->Write(frame);
    progress.Update(++done);
  };
  CatchStopSignals();
  try {
    if (ticks)
      ticks->Write("tick,timer,counter,text1_z,text2_z,text3_z,text4_z,mesh_visible,camera_x,camera_y,camera_z\n");
    form.GLStageViewer1->PaintFrame(); // the start, before the first tick
    for (int tick = 1; !application.Terminated() && StopSignal == 0; ++tick) {
      const std::optional<std::uint64_t> due = clock.NextDue();
      if (!due)
        break;
      // The clip's frames until this tick show the state the last tick left.
      while (!clips.empty() && clipTimes.Before(clipFrames, *due))
        writeClipFrame();
      TTimer *timer = clock.Tick();
      ticksDone = tick;
      reader.Invalidate();
      // The program paints after every tick, and a frame starts by validating both trees: the
      // next tick's orbit reads the world positions this leaves. A tick whose picture is not
      // kept gets the validation without the drawing.
      scene.CamerasRoot().ValidateTransforms();
      scene.ObjectsRoot().ValidateTransforms();
      if (!pictures)
        continue;
      if (tick % options.Every == 0) {
        pictures->Write(reader.Frame(tick));
        ++picturesKept;
        progress.Update(++done);
      }
      const TVector4 &camera = form.GLCamera1->Position().Values();
      ticks->Write(std::to_string(tick) + ',' + timer->Name() + ',' + std::to_string(TickCounter) + ',' +
                   Number(form.SpaceText1->Position().Z()) + ',' + Number(form.SpaceText2->Position().Z()) + ',' +
                   Number(form.SpaceText3->Position().Z()) + ',' + Number(form.SpaceText4->Position().Z()) + ',' +
                   (form.Mesh1->Visible() ? "1" : "0") + ',' + Number(camera[0]) + ',' + Number(camera[1]) + ',' +
                   Number(camera[2]) + '\n');
    }
    // An animation that ends on its first tick still makes a clip of one frame.
    if (!clips.empty() && clipFrames == 0)
      writeClipFrame();
    for (const auto &clip : clips)
      clip->Finish();
    if (ticks)
      ticks->Close();
  } catch (const std::exception &error) {
    progress.Finish();
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  progress.Finish();
  if (StopSignal == 0)
    return 0;
  std::string kept;
  if (pictures)
    kept = std::to_string(picturesKept) + " pictures and ticks.csv in '" + ShownName(options.Folder) + "'";
  for (const std::string &name : clipNames)
    kept += (kept.empty() ? "" : ", ") + std::to_string(clipFrames) + " frames in '" + ShownName(name) + "'";
  const int signal = StopSignal;
  std::fprintf(stderr, "titlefly-record: stopped by %s at tick %d of %d; kept %s\n", SignalName(signal), ticksDone,
               expected.Ticks, kept.c_str());
  return 128 + signal;
}

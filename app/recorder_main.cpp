// titlefly-record: plays the title program off-screen, without an X server, into pictures and
// clips: a folder with every tick's frame as a PNG picture and every tick as a row of
// ticks.csv, a video clip (H.264, VP9, FFV1 or ProRes) and an animated WebP picture, in any
// combination, opaque or over a transparent background.
//
// The same description, handlers and engine as the program; a virtual clock stands in for the
// timers, so the output is the same from run to run however long a frame takes. Every tick
// moves the title exactly as in the program, whether or not its picture is kept. Per-tick
// pictures are taken after their tick; clips take their frames at the clip's frame times on
// the virtual clock, so they play at the speed the timers set. Messages that the program shows
// in boxes (a missing floor picture) go to standard error instead, and the recording goes on.
//
// The engine and OpenGL work on this thread; a second one converts and encodes each frame while
// the next is drawn (recorder/frame_pipeline.h).
//
// SIGINT, SIGTERM and SIGHUP end the recording after the tick under way: every output is
// closed as at the end, so that what was made so far plays.
//
// With --title it records a title file instead (animation/title_player.h): the title's clock
// starts at 0 on the first frame and advances a frame time at each frame, and each picture is
// the title at its time, so a still and a frame of the same time are the same picture. With
// --data each row of a CSV file is recorded by a process of its own (app/title_batch.h).
#include "animation/title_player.h"
#include "app/main_window.h"
#include "app/title_batch.h"
#include "app/title_fields.h"
#include "app/virtual_clock.h"
#include "geometry/engine_warnings.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "platform/file_path.h"
#include "recorder/frame_pipeline.h"
#include "recorder/png_frame_writer.h"
#include "recorder/progress.h"
#include "recorder/recorder_options.h"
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
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

// The clip's frames fall at first + number / rate seconds on the virtual clock, reckoned in
// whole numbers so that a 30000/1001 clip never drifts.
struct TClipTimes {
  std::uint64_t First = 0;
  std::uint64_t Num = 30;
  std::uint64_t Den = 1;

  // Frame number is due before the time at (milliseconds).
  bool Before(int number, std::uint64_t at) const {
    return First * Num + static_cast<std::uint64_t>(number) * 1000 * Den < at * Num;
  }
  // Frames from the first up to (not including) the time end.
  int Count(std::uint64_t end) const {
    const std::uint64_t span = end > First ? (end - First) * Num : 0;
    return std::max(1, static_cast<int>((span + 1000 * Den - 1) / (1000 * Den)));
  }
};

// Where the main thread's time went.
struct TDrawTimes {
  double Draw = 0;
  double ReadBack = 0;
};

// The viewer's picture of the present state, drawn and read back once however many outputs
// take it, into a buffer of the pipeline.
class TFrameReader {
public:
  TFrameReader(TGLStageViewer &viewer, TFramePipeline &pipeline, TDrawTimes &times)
      : m_Viewer(viewer), m_Pipeline(pipeline), m_Times(times) {}

  // The state has moved on: the next frame is drawn anew.
  void Invalidate() { m_Current.reset(); }

  std::shared_ptr<const TPixels> Current() {
    if (!m_Current) {
      std::shared_ptr<TPixels> pixels = m_Pipeline.Buffer();
      const TStopwatch draw;
      m_Viewer.PaintFrame();
      // The drawing is done before the read-back starts, so that each is timed apart.
      GL.glFinish();
      m_Times.Draw += draw.Seconds();
      const TStopwatch readBack;
      m_Viewer.ReadOffscreenPixels(*pixels);
      m_Times.ReadBack += readBack.Seconds();
      m_Current = std::move(pixels);
    }
    return m_Current;
  }

private:
  TGLStageViewer &m_Viewer;
  TFramePipeline &m_Pipeline;
  TDrawTimes &m_Times;
  std::shared_ptr<const TPixels> m_Current;
};

// The moments of a motion-blurred frame, summed and then averaged (premultiplied colours
// average correctly).
class TBlurSum {
public:
  void Add(const TPixels &moment) {
    m_Sum.resize(moment.size());
    for (std::size_t i = 0; i < moment.size(); ++i)
      m_Sum[i] = static_cast<std::uint16_t>(m_Sum[i] + moment[i]);
    ++m_Count;
  }
  void Take(TPixels &frame) {
    frame.resize(m_Sum.size());
    for (std::size_t i = 0; i < m_Sum.size(); ++i)
      frame[i] = static_cast<std::uint8_t>((m_Sum[i] + m_Count / 2) / m_Count);
    std::fill(m_Sum.begin(), m_Sum.end(), 0);
    m_Count = 0;
  }

private:
  std::vector<std::uint16_t> m_Sum;
  int m_Count = 0;
};

// Keeps the viewer's context current for the whole recording: one make-current instead of
// one a frame, and the read-back and timing calls need it.
struct TContextHeld {
  explicit TContextHeld(const TGLStageViewer &viewer) {
    ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  }
  ~TContextHeld() { DeactivateRenderingContext(); }
  TContextHeld(const TContextHeld &) = delete;
  TContextHeld &operator=(const TContextHeld &) = delete;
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

namespace {

// The samples the recording draws with: those asked for, refused past what OpenGL offers; the
// default falls back to the most OpenGL offers.
int ChooseSamples(const TCommandLine &commandLine, const TRecorderOptions &options, int offered) {
  if (options.Samples <= offered)
    return options.Samples;
  if (!options.SamplesGiven)
    return offered;
  commandLine.Refuse("--samples " + std::to_string(options.Samples) + ": OpenGL draws off-screen with at most " +
                     std::to_string(offered) + " samples a pixel here");
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// The clips the options ask for (--video, --animation), opened; their names in names.
std::vector<std::unique_ptr<TFrameSink>> OpenClips(const TRecorderOptions &options, std::vector<std::string> &names) {
  std::vector<std::unique_ptr<TFrameSink>> clips;
  if (!options.Video.empty()) {
    TVideoSettings settings;
    settings.Format = *VideoFormatOf(options.Video);
    settings.Rate = options.Rate;
    settings.FrameWidth = options.Width;
    settings.FrameHeight = options.Height;
    settings.ClipWidth = options.Scale.Width;
    settings.ClipHeight = options.Scale.Height;
    settings.Alpha = options.Alpha;
    settings.Crf = options.Crf;
    settings.Preset = options.Preset;
    clips.push_back(std::make_unique<TVideoEncoder>(options.Video, settings));
    names.push_back(options.Video);
  }
  if (!options.Animation.empty()) {
    clips.push_back(std::make_unique<TWebPAnimation>(options.Animation, options.Rate, options.Scale.Width,
                                                     options.Scale.Height, options.Alpha));
    names.push_back(options.Animation);
  }
  return clips;
}

// Every output the options ask for, opened before any work so that a name, a size or a codec
// it cannot use is refused at once.
struct TOutputs {
  std::vector<std::unique_ptr<TFrameSink>> Clips;
  std::vector<std::string> ClipNames;
  std::unique_ptr<TPngFrameWriter> Pictures;
  std::unique_ptr<TTicksFile> Ticks;

  std::vector<TFrameSink *> ClipSinks() const {
    std::vector<TFrameSink *> sinks;
    sinks.reserve(Clips.size());
    for (const auto &clip : Clips)
      sinks.push_back(clip.get());
    return sinks;
  }
};

TOutputs OpenOutputs(const TRecorderOptions &options, const TCommandLine &commandLine) {
  TOutputs outputs;
  try {
    outputs.Clips = OpenClips(options, outputs.ClipNames);
    if (!options.Folder.empty()) {
      outputs.Pictures = std::make_unique<TPngFrameWriter>(options.Folder, options.PngLevel, options.Alpha);
      outputs.Ticks = std::make_unique<TTicksFile>(options.Folder);
    }
  } catch (const Exception &error) {
    outputs.Clips.clear();
    commandLine.Refuse(error.Message());
  }
  return outputs;
}

// --stage-times: where the time went, from the drawing thread's times, the pipelines' own
// converting and the sinks' times.
void PrintStageTimes(const TDrawTimes &drawTimes, double convertSeconds,
                     const std::vector<std::unique_ptr<TFrameSink>> &clips,
                     std::initializer_list<const TFrameSink *> others, double wall) {
  TSinkTimes sinks;
  for (const auto &clip : clips)
    sinks = {sinks.Convert + clip->Times().Convert, sinks.Encode + clip->Times().Encode};
  for (const TFrameSink *other : others)
    if (other)
      sinks = {sinks.Convert + other->Times().Convert, sinks.Encode + other->Times().Encode};
  std::fprintf(stderr,
               "titlefly-record: stage times: draw %s, read-back %s (drawing thread); convert %s, encode %s "
               "(encoding thread); wall %s\n",
               Seconds(drawTimes.Draw).c_str(), Seconds(drawTimes.ReadBack).c_str(),
               Seconds(convertSeconds + sinks.Convert).c_str(), Seconds(sinks.Encode).c_str(), Seconds(wall).c_str());
}

} // namespace

namespace {

// The title's frames: frame n (from 0) shows title time Start + n / rate, up to its End (or,
// for a title that holds still, one frame).
struct TTitleFrames {
  double Start = 0;
  double End = 0;
  TFrameRate Rate;

  double Time(int frame, int moment = 0, int moments = 1) const {
    return Start +
           (static_cast<double>(frame) * moments + moment) * Rate.Den / (static_cast<double>(Rate.Num) * moments);
  }
  int Count() const {
    // Times are singles in the file: 0.8 s at 30 a second is 24 frames, not 25.
    const double frames = (End - Start) * Rate.Num / Rate.Den;
    return std::max(1, static_cast<int>(std::ceil(frames - 1e-4)));
  }
};

// The still pictures, each to its own file, by its number among them.
class TStillWriter : public TFrameSink {
public:
  explicit TStillWriter(const std::vector<TRecorderOptions::TStill> &stills, bool alpha)
      : m_Stills(stills), m_Alpha(alpha) {}
  void Write(const TFrame &frame) override {
    const TStopwatch encode;
    WritePngFrame(frame, m_Stills[static_cast<std::size_t>(frame.Number)].File, TPngFrameWriter::kDefaultLevel,
                  m_Alpha);
    m_Times.Encode += encode.Seconds();
  }
  void Finish() override {}

private:
  const std::vector<TRecorderOptions::TStill> &m_Stills;
  bool m_Alpha;
};

std::string SegmentNames(const std::vector<TSegment> &segments) {
  std::string names;
  for (const TSegment &segment : segments)
    names += (names.empty() ? "" : ", ") + segment.Name;
  return names.empty() ? "none" : names;
}

// titlefly-record --title FILE.title: the title's frames at --fps from 0 (or from its
// segment's start), and its stills, on the title's own clock.
int RecordTitle(TCommandLine &commandLine, const TRecorderOptions &options) {
  RegisterTitleClasses();
  SetEngineWarningHandler(
      [](const std::string &message) { std::fprintf(stderr, "titlefly-record: warning: %s\n", message.c_str()); });
  TTitle title;
  try {
    title = LoadTitleWithArguments(options.Title, options.Settings);
  } catch (const Exception &error) {
    commandLine.Refuse(error.Message());
  }
  if (options.Fields) {
    std::fputs(FieldsJson(title, options.Title).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!options.Data.empty())
    return RecordRows(commandLine, options, title);

  TTitleFrames grid{0, title.Animation.Duration(), options.Rate};
  if (!options.Segment.empty()) {
    const TSegment *segment = FindSegment(title.Animation.Segments(), options.Segment);
    if (!segment)
      commandLine.Refuse("--segment " + options.Segment + ": the title has no segment '" + options.Segment +
                         "'; it has " + SegmentNames(title.Animation.Segments()));
    grid.Start = segment->Start;
    grid.End = segment->End;
  }
  const bool sequence = !options.Folder.empty() || !options.Video.empty() || !options.Animation.empty();
  const int count = sequence ? grid.Count() : 0;
  const std::string rate = std::to_string(options.Rate.Num) + "/" + std::to_string(options.Rate.Den);
  if (sequence && options.First > count)
    commandLine.Refuse("--frames " + std::to_string(options.First) + "-" +
                       (options.Last == 0x7fffffff ? "" : std::to_string(options.Last)) +
                       " starts past the title's end: it has " + std::to_string(count) + " frames at " + rate +
                       " a second");
  if (!options.Folder.empty() && options.Every > count)
    commandLine.Refuse("--every " + std::to_string(options.Every) + " keeps no picture: the title has " +
                       std::to_string(count) + " frames at " + rate + " a second");

  TApplication application;
  application.OnException = [](TPersistent *, const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
  };
  TComponent owner(nullptr);
  TGLStageViewer &viewer = *owner.CreateComponent<TGLStageViewer>();
  try {
    viewer.AttachOffscreen(options.DrawWidth(), options.DrawHeight(), {1, options.Alpha});
    const int samples = ChooseSamples(commandLine, options, viewer.MaxOffscreenSamples());
    if (samples > 1)
      viewer.AttachOffscreen(options.DrawWidth(), options.DrawHeight(), {samples, options.Alpha});
  } catch (const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  TTitlePlayer player(viewer);
  player.Show(std::move(title));

  if (!options.Folder.empty())
    PrepareFolder(commandLine, options.Folder);
  TOutputs outputs = OpenOutputs(options, commandLine);
  const auto &clips = outputs.Clips;
  TPngFrameWriter *const pictures = outputs.Pictures.get();
  TTicksFile *const ticks = outputs.Ticks.get();

  const int first = options.First - 1;
  const int end = sequence ? std::min(options.Last, count) : 0;
  const int keptPictures = pictures ? end / options.Every - first / options.Every : 0;
  const int keptFrames = clips.empty() ? 0 : end - first;
  TProgress progress(keptPictures + keptFrames + static_cast<int>(options.Stills.size()), options.Quiet);
  const std::vector<TFrameSink *> clipSinks = outputs.ClipSinks();
  const TPipelineSettings pipelineSettings{options.DrawWidth(), options.DrawHeight(), options.Supersample,
                                           options.Alpha, options.Premultiplied};
  TStillWriter stillWriter(options.Stills, options.Alpha);
  const TStopwatch wall;
  TDrawTimes drawTimes;
  const TContextHeld context(viewer);
  const int blur = options.MotionBlur;
  int done = 0;
  int framesDone = 0;
  double convertSeconds = 0;
  CatchStopSignals();
  try {
    if (sequence) {
      TFramePipeline pipeline(pipelineSettings, clipSinks, pictures);
      TFrameReader reader(viewer, pipeline, drawTimes);
      TBlurSum blurSum;
      if (ticks)
        ticks->Write("frame,time\n");
      for (int frame = first; frame < end && StopSignal == 0; ++frame) {
        player.Play(grid.Time(frame));
        reader.Invalidate();
        if (pictures && (frame + 1) % options.Every == 0) {
          pipeline.Submit(reader.Current(), frame + 1, false);
          progress.Update(++done);
        }
        if (ticks)
          ticks->Write(std::to_string(frame + 1) + ',' + Number(player.TitleTime()) + '\n');
        if (!clips.empty()) {
          if (blur == 1) {
            pipeline.Submit(reader.Current(), frame - first, true);
          } else {
            // The frame's moments spread over its time, the first at its start.
            blurSum.Add(*reader.Current());
            for (int moment = 1; moment < blur; ++moment) {
              player.Play(grid.Time(frame, moment, blur));
              reader.Invalidate();
              blurSum.Add(*reader.Current());
            }
            std::shared_ptr<TPixels> mean = pipeline.Buffer();
            blurSum.Take(*mean);
            pipeline.Submit(mean, frame - first, true);
          }
          progress.Update(++done);
        }
        framesDone = frame + 1 - first;
      }
      pipeline.Finish();
      convertSeconds += pipeline.ConvertSeconds();
      if (ticks)
        ticks->Close();
    }
    if (!options.Stills.empty() && StopSignal == 0) {
      TFramePipeline pipeline(pipelineSettings, {}, &stillWriter);
      TFrameReader reader(viewer, pipeline, drawTimes);
      for (std::size_t still = 0; still < options.Stills.size() && StopSignal == 0; ++still) {
        player.Play(options.Stills[still].Seconds);
        reader.Invalidate();
        pipeline.Submit(reader.Current(), static_cast<int>(still), false);
        progress.Update(++done);
      }
      pipeline.Finish();
      convertSeconds += pipeline.ConvertSeconds();
    }
  } catch (const std::exception &error) {
    progress.Finish();
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  progress.Finish();
  if (options.StageTimes)
    PrintStageTimes(drawTimes, convertSeconds, clips, {pictures, &stillWriter}, wall.Seconds());
  if (StopSignal == 0)
    return 0;
  const int signal = StopSignal;
  std::fprintf(stderr, "titlefly-record: stopped by %s at frame %d of %d\n", SignalName(signal), first + framesDone,
               end);
  return 128 + signal;
}

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("titlefly-record", argc, argv, RecorderHelp);
  const TRecorderOptions options = ParseRecorderOptions(commandLine);
  if (!options.Title.empty())
    return RecordTitle(commandLine, options);
  const std::string madeFolder = options.Folder.empty() ? "" : PrepareFolder(commandLine, options.Folder);
  // A refusal found once the animation is known takes back the folder it made.
  const auto refuseAfterFolder = [&](const std::string &message) {
    if (!madeFolder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(madeFolder, ignored);
    }
    commandLine.Refuse(message);
  };

  TApplication application;
  // What the program shows in error boxes is reported here; the recording goes on.
  application.OnException = [](TPersistent *, const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
  };
  RegisterMainWindowClasses();
  try {
    application.CreateForm(Form1);
    TGLStageViewer &viewer = *Form1->GLStageViewer1;
    viewer.AttachOffscreen(options.DrawWidth(), options.DrawHeight(), {1, options.Alpha});
    const int samples = ChooseSamples(commandLine, options, viewer.MaxOffscreenSamples());
    if (samples > 1)
      viewer.AttachOffscreen(options.DrawWidth(), options.DrawHeight(), {samples, options.Alpha});
  } catch (const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  TForm1 &form = *Form1;
  const TExpectedRun expected = ExpectedRun(form);
  if (options.Every > expected.Ticks)
    refuseAfterFolder("--every " + std::to_string(options.Every) + " keeps no picture: the animation has " +
                      std::to_string(expected.Ticks) + " ticks");

  TVirtualClock clock({form.Timer1, form.Timer2, form.Timer3, form.Timer4, form.Timer5, form.Timer6});
  const std::uint64_t start = clock.NextDue().value_or(0);
  const TClipTimes clipTimes{start, static_cast<std::uint64_t>(options.Rate.Num),
                             static_cast<std::uint64_t>(options.Rate.Den)};
  const bool anyClip = !options.Video.empty() || !options.Animation.empty();
  const int clipCount = clipTimes.Count(expected.End);
  const std::string frames = "--frames " + std::to_string(options.First) + "-" +
                             (options.Last == 0x7fffffff ? "" : std::to_string(options.Last));
  if (anyClip && options.First > clipCount)
    refuseAfterFolder(frames + " starts past the clip's end: it has " + std::to_string(clipCount) + " frames at " +
                      std::to_string(options.Rate.Num) + "/" + std::to_string(options.Rate.Den) + " a second");
  if (!options.Folder.empty() && options.First > expected.Ticks)
    refuseAfterFolder(frames + " starts past the animation's end: it has " + std::to_string(expected.Ticks) + " ticks");

  TOutputs outputs = OpenOutputs(options, commandLine);
  const auto &clips = outputs.Clips;
  TPngFrameWriter *const pictures = outputs.Pictures.get();
  TTicksFile *const ticks = outputs.Ticks.get();

  const TStopwatch wall;
  TGLStage &scene = *form.GLStage1;
  const int first = options.First;
  const int last = options.Last;
  const int lastTick = std::min(last, expected.Ticks);
  const int keptPictures = pictures ? lastTick / options.Every - (first - 1) / options.Every : 0;
  const int keptFrames = clips.empty() ? 0 : std::min(last, clipCount) - first + 1;
  TProgress progress(keptPictures + keptFrames, options.Quiet);
  const std::vector<TFrameSink *> clipSinks = outputs.ClipSinks();
  const TPipelineSettings pipelineSettings{options.DrawWidth(), options.DrawHeight(), options.Supersample,
                                           options.Alpha, options.Premultiplied};
  TFramePipeline pipeline(pipelineSettings, clipSinks, pictures);
  TDrawTimes drawTimes;
  TFrameReader reader(*form.GLStageViewer1, pipeline, drawTimes);
  const TContextHeld context(*form.GLStageViewer1);
  // Motion blur takes blur moments a frame: a grid blur times finer than the clip's.
  const int blur = options.MotionBlur;
  const TClipTimes momentTimes{start, clipTimes.Num * static_cast<std::uint64_t>(blur), clipTimes.Den};
  TBlurSum blurSum;
  int done = 0;
  int moments = 0;
  int clipFrames = 0;
  int ticksDone = 0;
  int picturesKept = 0;
  // The next moment of the clip; outside --frames nothing is drawn.
  const auto takeMoment = [&] {
    const int frame = moments / blur;
    const bool lastMoment = moments % blur == blur - 1;
    ++moments;
    if (frame < first - 1 || frame > last - 1)
      return;
    if (blur == 1) {
      pipeline.Submit(reader.Current(), frame - (first - 1), true);
    } else {
      blurSum.Add(*reader.Current());
      if (!lastMoment)
        return;
      std::shared_ptr<TPixels> mean = pipeline.Buffer();
      blurSum.Take(*mean);
      pipeline.Submit(mean, frame - (first - 1), true);
    }
    ++clipFrames;
    progress.Update(++done);
  };
  const std::int64_t lastMoment = static_cast<std::int64_t>(last) * blur;
  const auto clipsDone = [&] { return clips.empty() || moments >= lastMoment; };
  CatchStopSignals();
  try {
    if (ticks)
      ticks->Write("tick,timer,counter,text1_z,text2_z,text3_z,text4_z,mesh_visible,camera_x,camera_y,camera_z\n");
    form.GLStageViewer1->PaintFrame(); // the start, before the first tick
    for (int tick = 1; !application.Terminated() && StopSignal == 0; ++tick) {
      const std::optional<std::uint64_t> due = clock.NextDue();
      // Past the last frame and tick asked for, nothing more is kept.
      if (!due || (clipsDone() && (!pictures || tick > last)))
        break;
      // The clip's frames until this tick show the state the last tick left.
      while (!clipsDone() && momentTimes.Before(moments, *due))
        takeMoment();
      TTimer *timer = clock.Tick();
      ticksDone = tick;
      reader.Invalidate();
      // The program paints after every tick, and a frame starts by validating both trees: the
      // next tick's orbit reads the world positions this leaves. A tick whose picture is not
      // kept gets the validation without the drawing.
      scene.CamerasRoot().ValidateTransforms();
      scene.ObjectsRoot().ValidateTransforms();
      if (!pictures || tick < first || tick > last)
        continue;
      if (tick % options.Every == 0) {
        pipeline.Submit(reader.Current(), tick, false);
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
    // An animation that ends on its first tick still makes a clip of one frame, and the last
    // blurred frame's remaining moments show the final state.
    if (StopSignal == 0)
      while (!clips.empty() && (moments == 0 || moments % blur != 0) && moments < lastMoment)
        takeMoment();
    pipeline.Finish();
    if (ticks)
      ticks->Close();
  } catch (const std::exception &error) {
    progress.Finish();
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  progress.Finish();
  if (options.StageTimes)
    PrintStageTimes(drawTimes, pipeline.ConvertSeconds(), clips, {pictures}, wall.Seconds());
  if (StopSignal == 0)
    return 0;
  std::string kept;
  if (pictures)
    kept = std::to_string(picturesKept) + " pictures and ticks.csv in '" + ShownName(options.Folder) + "'";
  for (const std::string &name : outputs.ClipNames)
    kept += (kept.empty() ? "" : ", ") + std::to_string(clipFrames) + " frames in '" + ShownName(name) + "'";
  const int signal = StopSignal;
  std::fprintf(stderr, "titlefly-record: stopped by %s at tick %d of %d; kept %s\n", SignalName(signal), ticksDone,
               expected.Ticks, kept.c_str());
  return 128 + signal;
}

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
// SIGINT, SIGTERM and SIGHUP end the recording after the tick under way (app/stop_signals.h).
//
// With --title it records a title file instead (app/title_recording.h).
#include "app/main_window.h"
#include "app/recording_frames.h"
#include "app/recording_outputs.h"
#include "app/stop_signals.h"
#include "app/title_recording.h"
#include "app/virtual_clock.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "opengl/rendering_context.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "platform/file_path.h"
#include "recorder/frame_pipeline.h"
#include "recorder/progress.h"
#include "recorder/recorder_options.h"
#include "scene/camera.h"
#include "scene/stage.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/timer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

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
    AttachRecordingSurface(commandLine, options, viewer);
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
  TContextActivation context(form.GLStageViewer1->DC(), form.GLStageViewer1->RenderingContext());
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
    for (int tick = 1; !application.Terminated() && StopSignal() == 0; ++tick) {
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
                   CsvNumber(form.SpaceText1->Position().Z()) + ',' + CsvNumber(form.SpaceText2->Position().Z()) + ',' +
                   CsvNumber(form.SpaceText3->Position().Z()) + ',' + CsvNumber(form.SpaceText4->Position().Z()) + ',' +
                   (form.Mesh1->Visible() ? "1" : "0") + ',' + CsvNumber(camera[0]) + ',' + CsvNumber(camera[1]) + ',' +
                   CsvNumber(camera[2]) + '\n');
    }
    // An animation that ends on its first tick still makes a clip of one frame, and the last
    // blurred frame's remaining moments show the final state.
    if (StopSignal() == 0)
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
  context.Close();
  if (options.StageTimes)
    PrintStageTimes(drawTimes, pipeline.ConvertSeconds(), clips, {pictures}, wall.Seconds());
  if (StopSignal() == 0)
    return 0;
  std::string kept;
  if (pictures)
    kept = std::to_string(picturesKept) + " pictures and ticks.csv in '" + ShownName(options.Folder) + "'";
  for (const std::string &name : outputs.ClipNames)
    kept += (kept.empty() ? "" : ", ") + std::to_string(clipFrames) + " frames in '" + ShownName(name) + "'";
  const int signal = StopSignal();
  std::fprintf(stderr, "titlefly-record: stopped by %s at tick %d of %d; kept %s\n", SignalName(signal), ticksDone,
               expected.Ticks, kept.c_str());
  return 128 + signal;
}

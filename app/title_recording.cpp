/*
 * Records one title run: it reads the title with its --set values, then either prints its fields
 * as JSON, hands a CSV batch to RecordRows, or draws frames. TTitleFrames times frames over the
 * whole title or one segment. A sequence feeds pictures, the ticks file and clips through one
 * TFramePipeline, and stills then go through a second pipeline whose sink writes each to its own
 * file. Each frame and each still checks for a stop signal, which ends the run with 128 plus the
 * signal.
 */
#include "app/title_recording.h"

#include "animation/title_player.h"
#include "app/recording_frames.h"
#include "app/recording_outputs.h"
#include "app/stop_signals.h"
#include "app/title_batch.h"
#include "app/title_fields.h"
#include "geometry/engine_warnings.h"
#include "opengl/rendering_context.h"
#include "platform/exception.h"
#include "recorder/progress.h"
#include "window/application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The title's frames: frame n (from 0) shows title time Start + n / rate, up to its End (or,
// for a title that holds still, one frame).
struct TTitleFrames {
  double Start = 0;
  double End = 0;
  TFrameRate Rate;

  // Moments split a frame for motion blur: at 30/1, frame 3, moment 1 of 4 is (3*4+1)/(30*4) =
  // 0.108 s after Start; moment 0 is the frame's own time.
  double Time(int frame, int moment = 0, int moments = 1) const {
    return Start +
           (static_cast<double>(frame) * moments + moment) * Rate.Den / (static_cast<double>(Rate.Num) * moments);
  }
  int Count() const {
    // Times are singles in the file: 0.8 s at 30 a second is 24 frames, not 25.
    const double frames = (End - Start) * Rate.Num / Rate.Den;
    // A segment or title with no length still gives one frame.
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
    // The frame's number is the still's index, as the stills loop submits it.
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

} // namespace

int RecordTitle(TCommandLine &commandLine, const TRecorderOptions &options) {
  RegisterTitleClasses();
  SetEngineWarningHandler(
      [](const std::string &message) { std::fprintf(stderr, "titlefly-record: warning: %s\n", message.c_str()); });
  TTitle title;
  try {
    title = LoadTitleWithArguments(options.Title, options.Settings);
  } catch (const Exception &error) {
    // A title file or --set value that cannot be taken is reported through the command line's
    // refusal.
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
  // Without a folder, video or animation output only stills are drawn, so no frame count is
  // computed and the --frames check is skipped.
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
    AttachRecordingSurface(commandLine, options, viewer);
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

  // --frames is 1-based; first is the 0-based frame the loop starts at, and end is one past the
  // last.
  const int first = options.First - 1;
  const int end = sequence ? std::min(options.Last, count) : 0;
  // Counts the multiples of --every among frame numbers first+1..end: first 0, end 24, every 5
  // gives 24/5 - 0 = 4 pictures (5, 10, 15, 20).
  const int keptPictures = pictures ? end / options.Every - first / options.Every : 0;
  const int keptFrames = clips.empty() ? 0 : end - first;
  // The total counts one step per saved picture, per clip frame and per still, matching each
  // Update below.
  TProgress progress(keptPictures + keptFrames + static_cast<int>(options.Stills.size()), options.Quiet);
  const std::vector<TFrameSink *> clipSinks = outputs.ClipSinks();
  const TPipelineSettings pipelineSettings{options.DrawWidth(), options.DrawHeight(), options.Supersample,
                                           options.Alpha, options.Premultiplied};
  TStillWriter stillWriter(options.Stills, options.Alpha);
  const TStopwatch wall;
  TDrawTimes drawTimes;
  TContextActivation context(viewer.DC(), viewer.RenderingContext());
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
      for (int frame = first; frame < end && StopSignal() == 0; ++frame) {
        player.Play(grid.Time(frame));
        reader.Invalidate();
        // Pictures carry the title's 1-based frame number, clips their 0-based place in the clip.
        if (pictures && (frame + 1) % options.Every == 0) {
          pipeline.Submit(reader.Current(), frame + 1, false);
          progress.Update(++done);
        }
        if (ticks)
          ticks->Write(std::to_string(frame + 1) + ',' + CsvNumber(player.TitleTime()) + '\n');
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
            // The blurred mean goes into a buffer taken from the pipeline and is submitted as that
            // clip frame.
            std::shared_ptr<TPixels> mean = pipeline.Buffer();
            blurSum.Take(*mean);
            pipeline.Submit(mean, frame - first, true);
          }
          progress.Update(++done);
        }
        // Counts frames fully handled, for the stop message's frame number.
        framesDone = frame + 1 - first;
      }
      pipeline.Finish();
      convertSeconds += pipeline.ConvertSeconds();
      if (ticks)
        ticks->Close();
    }
    // Stills are drawn after the sequence with a pipeline of their own, whose only sink is the
    // still writer; a stop signal skips them.
    if (!options.Stills.empty() && StopSignal() == 0) {
      TFramePipeline pipeline(pipelineSettings, {}, &stillWriter);
      TFrameReader reader(viewer, pipeline, drawTimes);
      for (std::size_t still = 0; still < options.Stills.size() && StopSignal() == 0; ++still) {
        player.Play(options.Stills[still].Seconds);
        reader.Invalidate();
        pipeline.Submit(reader.Current(), static_cast<int>(still), false);
        progress.Update(++done);
      }
      pipeline.Finish();
      convertSeconds += pipeline.ConvertSeconds();
    }
  } catch (const std::exception &error) {
    // The progress display is ended before the error is printed.
    progress.Finish();
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  progress.Finish();
  context.Close();
  if (options.StageTimes)
    PrintStageTimes(drawTimes, convertSeconds, clips, {pictures, &stillWriter}, wall.Seconds());
  // A stop signal ends the loops early, but the pipelines and ticks file are still finished above
  // before the status is returned.
  if (StopSignal() == 0)
    return 0;
  const int signal = StopSignal();
  // The frame reported is the 1-based number of the last frame done: --frames 11- stopped after 5
  // frames reports frame 15.
  std::fprintf(stderr, "titlefly-record: stopped by %s at frame %d of %d\n", SignalName(signal), first + framesDone,
               end);
  return 128 + signal;
}

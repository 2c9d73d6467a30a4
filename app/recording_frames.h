// Drawing a recording's frames: the viewer's picture read back once however many outputs take
// it, motion-blur moments averaged, and where the time went.
#pragma once

#include "platform/command_line.h"
#include "recorder/frame_pipeline.h"
#include "recorder/frame_sink.h"
#include "recorder/recorder_options.h"
#include "scene/stage_viewer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// Draws off-screen at the options' drawing size and samples: those asked for, refused past
// what OpenGL offers; the default falls back to the most OpenGL offers.
void AttachRecordingSurface(const TCommandLine &commandLine, const TRecorderOptions &options, TGLStageViewer &viewer);

// Where the drawing thread's time went.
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
  std::shared_ptr<const TPixels> Current();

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
  void Add(const TPixels &moment);
  void Take(TPixels &frame);

private:
  std::vector<std::uint16_t> m_Sum;
  int m_Count = 0;
};

// --stage-times: where the time went, from the drawing thread's times, the pipelines' own
// converting and the sinks' times.
void PrintStageTimes(const TDrawTimes &drawTimes, double convertSeconds,
                     const std::vector<std::unique_ptr<TFrameSink>> &clips,
                     std::initializer_list<const TFrameSink *> others, double wall);

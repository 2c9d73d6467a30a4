// The recorder's second thread: frames drawn and read back on the main thread are finished
// (scaled down from a supersampled drawing, alpha made straight) and handed to their outputs
// here, so that frame n is converted and encoded while frame n+1 is drawn. At most two frames
// wait; the main thread waits when they are not taken fast enough. The engine and OpenGL stay
// on the main thread.
//
// A failure of an output (a full disk) stops the thread at that frame: no later frame is
// written, and the next call on the main thread raises it.
#pragma once

#include "recorder/frame_sink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using TPixels = std::vector<std::uint8_t>;

struct TPipelineSettings {
  // The size frames are drawn at, a whole multiple (Supersample) of the size they are written at.
  int Width = 0;
  int Height = 0;
  int Supersample = 1;
  // The drawing's colours are premultiplied by alpha (a transparent background); written
  // straight unless Premultiplied.
  bool Alpha = false;
  bool Premultiplied = false;
};

class TFramePipeline {
public:
  // clips take the clip's frames, pictures (may be null) the per-tick pictures. The sinks
  // outlive the pipeline.
  TFramePipeline(const TPipelineSettings &settings, std::vector<TFrameSink *> clips, TFrameSink *pictures);
  ~TFramePipeline();
  TFramePipeline(const TFramePipeline &) = delete;
  TFramePipeline &operator=(const TFramePipeline &) = delete;

  // A buffer of the drawing's size to read a frame into: one no frame in flight holds.
  std::shared_ptr<TPixels> Buffer();
  // Queues the drawing for the clips (as clip frame number) or the pictures (as tick number).
  void Submit(std::shared_ptr<const TPixels> drawing, int number, bool toClips);
  // Writes what is queued and finishes every sink.
  void Finish();
  // Seconds the thread spent finishing frames (not counting the sinks' own).
  double ConvertSeconds() const { return m_ConvertSeconds; }

private:
  struct TJob {
    std::shared_ptr<const TPixels> Drawing;
    int Number;
    bool ToClips;
  };
  void Run();
  void Process(const TJob &job);
  void RaiseFailure();

  TPipelineSettings m_Settings;
  std::vector<TFrameSink *> m_Clips;
  TFrameSink *m_Pictures;
  std::vector<std::shared_ptr<TPixels>> m_Buffers;
  TPixels m_Finished;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::deque<TJob> m_Jobs;
  bool m_Busy = false;
  bool m_Stopping = false;
  std::exception_ptr m_Failure;
  double m_ConvertSeconds = 0;
  std::thread m_Thread;
};

// Frame conversions, exposed for tests and benchmarks. Both take RGBA rows.
// The mean of each factor x factor block: a drawing of factor times the size, scaled down.
void ScaleDown(const TPixels &drawing, int width, int height, int factor, TPixels &frame);
// Colours divided by their alpha, from premultiplied to straight; transparent pixels black.
void Unpremultiply(TPixels &frame);

/*
 * Draws and reads back the recording's frames and accounts for the time spent.
 * AttachRecordingSurface makes the one off-screen surface and checks the sample count against it.
 * TFrameReader draws the present state once and keeps the pixels until Invalidate, timing drawing
 * and read-back separately into the shared TDrawTimes. TBlurSum adds each motion-blur moment into
 * 16-bit sums and gives back their rounded mean. PrintStageTimes combines those times with the
 * pipeline's and the sinks' own.
 */
#include "app/recording_frames.h"

#include "opengl/entry_points.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Two decimals, so 1.234 is shown as "1.23 s".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

} // namespace

void AttachRecordingSurface(const TCommandLine &commandLine, const TRecorderOptions &options, TGLStageViewer &viewer) {
  // One surface: what OpenGL offers is learnt while it is made.
  viewer.AttachOffscreen(options.DrawWidth(), options.DrawHeight(), {options.Samples, options.Alpha, true});
  const int offered = viewer.MaxOffscreenSamples();
  // Only a count given with --samples is refused; a default above what is offered is not.
  if (options.Samples > offered && options.SamplesGiven)
    commandLine.Refuse("--samples " + std::to_string(options.Samples) + ": OpenGL draws off-screen with at most " +
                       std::to_string(offered) + " samples a pixel here");
}

std::shared_ptr<const TPixels> TFrameReader::Current() {
  // Drawn only when nothing is cached, so every call between two Invalidate calls returns the same
  // buffer and read-back.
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

void TBlurSum::Add(const TPixels &moment) {
  // A resize never shortens a sum already under way; new elements start at zero.
  m_Sum.resize(moment.size());
  for (std::size_t i = 0; i < moment.size(); ++i)
    m_Sum[i] = static_cast<std::uint16_t>(m_Sum[i] + moment[i]);
  ++m_Count;
}

void TBlurSum::Take(TPixels &frame) {
  frame.resize(m_Sum.size());
  for (std::size_t i = 0; i < m_Sum.size(); ++i)
    frame[i] = static_cast<std::uint8_t>((m_Sum[i] + m_Count / 2) / m_Count);
  // The sums are zeroed but keep their size, ready for the next frame's moments.
  std::fill(m_Sum.begin(), m_Sum.end(), 0);
  m_Count = 0;
}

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

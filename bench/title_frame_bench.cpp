// One frame of the whole title scene after the fly-in, off-screen on Mesa (llvmpipe), against a
// raw OpenGL loop in the same program that draws the same glyph lists and floor with no engine.
//
// The scene is the program's own: Form1 from its compiled-in description, its start-up
// adjustments (the floor picture is read from files/1.bmp in the folder the benchmark runs in),
// then 58 ticks of the virtual clock, each followed by a frame, so that the four texts stand at
// their places, the glyph lists exist and the camera looks at the title. Nothing ticks while the
// frames are timed, so every display list stays compiled.
//
// Engine frame: PaintFrame as the program's paint calls it (activation, clear, projection,
// camera, lights, the objects' pass, flush, swap), then glFinish. The viewer's context is not
// held current between frames, as in the program, so the engine pays its per-frame activation;
// the glFinish bracket needs one more, measured on its own as make_current_pair_us.
// Raw frame: in a second off-screen context of the same size and kind, sharing the engine's
// lists and textures, with the projection, the view, the two lights and the texture environment
// set once; per frame a clear, the view matrix, and for each text its front material, its
// matrix and glCallLists over its bytes into the shared glyph lists; the mesh the fly-in shows
// (its one black triangle, colour material on, as one list); the floor as a textured slab (one
// list of six quads, the same 200 x 1 x 200 box) with the engine's texture object; glFinish.
// Each iteration draws one of each, so that changes in the shared machine's load hit both.
//
// Timing is manual, with a steady clock around each frame and its glFinish: llvmpipe rasterizes
// in its own threads, so the main thread's CPU time would miss most of a frame, and manual time
// keeps the raw frame out of the benchmark's own time (the engine frame's). Counters, per frame:
// engine_ms, raw_ms, above_raw_ms (their difference), engine_submit_ms and raw_submit_ms (the
// part before glFinish: what the calling thread spends issuing the frame; the engine's includes
// its glFlush). raw_pixels_differing compares one raw frame with one engine frame before timing,
// to show that the raw loop draws the same picture.
//
//   title_frame_bench [--benchmark_...] [PROGRAM_FOLDER]
// PROGRAM_FOLDER holds files/1.bmp; by default the build's program folder.
#include "title_scene.h"

#include "opengl/rendering_context.h"
#include "platform/gl_context.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Untimed frames before each benchmark's first timed one: the first frames at a size pay for
// llvmpipe's shader variants and the buffers' first touch.
constexpr int kWarmUpFrames = 5;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The repetitions of one size run one after the other; the scene is made once per size.
std::unique_ptr<TTitleScene> s_Scene;

TTitleScene &SceneOfSize(int width, int height) {
  if (!s_Scene || s_Scene->Width() != width || s_Scene->Height() != height) {
    s_Scene.reset();
    s_Scene = std::make_unique<TTitleScene>(width, height);
  }
  return *s_Scene;
}

std::vector<std::uint8_t> ReadFrame(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Pixels whose colour differs by more than a rounding step in any channel.
int DifferingPixels(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(a[i + c] - b[i + c]) > 2) {
        ++count;
        break;
      }
  return count;
}

// The raw loop's own off-screen surface and context, of the viewer's size and kind; it shares
// the engine's lists and textures (every context of the process does).
class TRawContext {
public:
  TRawContext(int width, int height) {
    m_DC = CreateOffscreenDC(width, height);
    if (m_DC == HDC{})
      throw LastGLPlatformError();
    m_RC = MakeRenderingContext(m_DC, TContextCreateOptions{TContextCreateOption::ccDoubleBuffer}, 32, 0, 0, 0, 0);
  }
  ~TRawContext() {
    DestroyRenderingContext(m_RC);
    ReleaseDC(m_DC);
  }
  TRawContext(const TRawContext &) = delete;
  TRawContext &operator=(const TRawContext &) = delete;

  void Activate() const { ActivateRenderingContext(m_DC, m_RC); }

private:
  HDC m_DC{};
  HGLRC m_RC{};
};

struct TFrameTimes {
  Clock::duration Submit{};
  Clock::duration Total{};
};

// One engine frame as the program paints it, then glFinish.
void EngineFrame(TGLStageViewer &viewer, TFrameTimes &times) {
  const auto start = Clock::now();
  viewer.PaintFrame();
  const auto submitted = Clock::now();
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  GL.glFinish();
  DeactivateRenderingContext();
  const auto end = Clock::now();
  times.Submit += submitted - start;
  times.Total += end - start;
}

// One raw frame in its own context, then glFinish; the activation is not timed.
void RawFrame(const TRawContext &context, TRawTitle &raw, TFrameTimes &times) {
  context.Activate();
  const auto start = Clock::now();
  raw.Draw();
  const auto submitted = Clock::now();
  GL.glFinish();
  const auto end = Clock::now();
  DeactivateRenderingContext();
  times.Submit += submitted - start;
  times.Total += end - start;
}

// An iteration draws one engine frame and one raw frame, so that changes in the machine's load
// hit both alike; the benchmark's own time is the engine frame.
void BM_TitleFrame(benchmark::State &state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TTitleScene *scene = nullptr;
  try {
    scene = &SceneOfSize(width, height);
  } catch (const std::exception &error) {
    state.SkipWithError(ExceptionMessage(error).c_str());
    return;
  }
  TGLStageViewer &viewer = scene->Viewer();
  viewer.PaintFrame();
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  const std::vector<std::uint8_t> engineFrame = ReadFrame(width, height);
  DeactivateRenderingContext();

  // The projection the raw loop takes over is the one the engine's frame left.
  TRawContext context(width, height);
  TRawTitle raw(scene->Form());
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  const TMatrix4 projection = CurrentProjection();
  DeactivateRenderingContext();
  context.Activate();
  raw.SetUp(projection, width, height);
  raw.Draw();
  state.counters["raw_pixels_differing"] = DifferingPixels(engineFrame, ReadFrame(width, height));
  DeactivateRenderingContext();

  // What one activation and release costs; the engine's glFinish bracket pays one.
  constexpr int kPairs = 200;
  const auto pairsStart = Clock::now();
  for (int i = 0; i < kPairs; ++i) {
    ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
    DeactivateRenderingContext();
  }
  state.counters["make_current_pair_us"] =
      std::chrono::duration<double, std::micro>(Clock::now() - pairsStart).count() / kPairs;

  TFrameTimes engine, rawTimes;
  for (int i = 0; i < kWarmUpFrames; ++i) {
    EngineFrame(viewer, engine);
    RawFrame(context, raw, rawTimes);
  }
  engine = rawTimes = {};
  for (auto _ : state) {
    const Clock::duration before = engine.Total;
    EngineFrame(viewer, engine);
    RawFrame(context, raw, rawTimes);
    state.SetIterationTime(std::chrono::duration<double>(engine.Total - before).count());
  }

  context.Activate();
  raw.ReleaseLists();
  DeactivateRenderingContext();
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = Milliseconds(engine.Total) / frames;
  state.counters["raw_ms"] = Milliseconds(rawTimes.Total) / frames;
  state.counters["above_raw_ms"] = Milliseconds(engine.Total - rawTimes.Total) / frames;
  state.counters["engine_submit_ms"] = Milliseconds(engine.Submit) / frames;
  state.counters["raw_submit_ms"] = Milliseconds(rawTimes.Submit) / frames;
}
BENCHMARK(BM_TitleFrame)->Args({1280, 720})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return RunInProgramFolder("title_frame_bench", argc, argv, [] { s_Scene.reset(); });
}

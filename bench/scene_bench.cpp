// The CPU cost of one frame of a scene whose every node moves, against a raw OpenGL loop that
// issues the same matrix loads and list calls with no engine, both on the same off-screen
// 640 x 480 Mesa context.
//
// An iteration moves every node (engine: Position; raw: the translation of its matrix), then
// times the frame: the engine validates both trees and applies the view (SetupCamera) and runs
// RenderPass; the raw loop loads the same view and, for each node, pushes, multiplies by the
// node's matrix, calls its list and pops. Each part ends with an untimed glFinish so that
// neither pays for the other's queued drawing. The two parts alternate within one iteration,
// so drift in the machine's load hits both alike.
//
// Counters: engine_ns_per_node and raw_ns_per_node are the two frames' times per node;
// above_raw_ns_per_node their difference (the target is at most 1000 at 10000 nodes);
// move_ns_per_node is what setting Position costs the engine (change notification included).
// The benchmark's own time is the engine frame.
#include "geometry/vector_math.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "scene/camera.h"
#include "scene/stage.h"
#include "scene/stage_object.h"
#include "scene/stage_viewer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One small triangle, compiled into the node's list once.
class TriangleObject : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;
  void EmitGeometry(TRenderContextInfo &) override {
    GL.glBegin(GL_TRIANGLES);
    GL.glNormal3f(0, 0, 1);
    GL.glVertex3f(-0.01f, -0.01f, 0);
    GL.glVertex3f(0.01f, -0.01f, 0);
    GL.glVertex3f(0, 0.01f, 0);
    GL.glEnd();
  }
};

// Node i's resting place on a grid that fills the view.
std::array<float, 3> GridPlace(int i, int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float step = 6.0f / static_cast<float>(side);
  const int row = i / side;
  return {-3 + step * static_cast<float>(i % side), -3 + step * static_cast<float>(row), 0};
}

// The wobble of frame `frame` for node i.
float Offset(int i, long frame) { return 0.001f * static_cast<float>((i + frame) % 7); }

struct EngineScene {
  explicit EngineScene(int count) {
    camera = stage.CamerasRoot().CreateChild<TGLCamera>();
    camera->Position().SetPointXYZ(0, 0, 10);
    for (int i = 0; i < count; ++i) {
      auto *node = stage.ObjectsRoot().CreateChild<TriangleObject>();
      const auto p = GridPlace(i, count);
      node->Position().SetPointXYZ(p[0], p[1], p[2]);
      nodes.push_back(node);
    }
    viewer.AttachOffscreen(kWidth, kHeight);
    viewer.SetCamera(camera);
    // The first frame registers the viewer, sets the projection and compiles every list.
    viewer.PaintFrame();
  }

  TGLStage stage{nullptr};
  TGLStageViewer viewer{nullptr};
  TGLCamera *camera = nullptr;
  std::vector<TriangleObject *> nodes;
};

// The same nodes as plain matrices and lists, drawn with the engine's view matrix.
struct RawScene {
  explicit RawScene(const EngineScene &engine) {
    for (TriangleObject *node : engine.nodes) {
      matrices.push_back(node->LocalMatrix());
      lists.push_back(node->ListId());
    }
  }
  std::vector<TMatrix4> matrices;
  std::vector<unsigned> lists;
};

void BM_SceneFrame(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  EngineScene engine(count);
  RawScene raw(engine);
  TGLStageViewer &viewer = engine.viewer;
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  // The view as the camera applies it, for the raw loop.
  GL.glMatrixMode(GL_MODELVIEW);
  GL.glLoadIdentity();
  engine.camera->ApplyView();
  TMatrix4 view{};
  GL.glGetFloatv(GL_MODELVIEW_MATRIX, view[0].data());

  Clock::duration engineTime{}, rawTime{}, moveTime{};
  long frame = 0;
  for (auto _ : state) {
    ++frame;
    const auto moveStart = Clock::now();
    for (int i = 0; i < count; ++i) {
      const auto p = GridPlace(i, count);
      engine.nodes[static_cast<std::size_t>(i)]->Position().SetPointXYZ(p[0] + Offset(i, frame), p[1], p[2]);
    }
    moveTime += Clock::now() - moveStart;

    const auto engineStart = Clock::now();
    GL.glLoadIdentity();
    engine.stage.SetupCamera(*engine.camera);
    engine.stage.RenderPass(viewer, kWidth, kHeight);
    const auto engineEnd = Clock::now();
    GL.glFinish();

    for (int i = 0; i < count; ++i)
      raw.matrices[static_cast<std::size_t>(i)][3][0] = GridPlace(i, count)[0] + Offset(i, frame);
    const auto rawStart = Clock::now();
    GL.glLoadIdentity();
    GL.glMultMatrixf(view[0].data());
    for (int i = 0; i < count; ++i) {
      GL.glPushMatrix();
      GL.glMultMatrixf(raw.matrices[static_cast<std::size_t>(i)][0].data());
      GL.glCallList(raw.lists[static_cast<std::size_t>(i)]);
      GL.glPopMatrix();
    }
    const auto rawEnd = Clock::now();
    GL.glFinish();

    engineTime += engineEnd - engineStart;
    rawTime += rawEnd - rawStart;
    state.SetIterationTime(std::chrono::duration<double>(engineEnd - engineStart).count());
  }
  DeactivateRenderingContext();

  const double perNode = 1.0 / (static_cast<double>(state.iterations()) * count);
  const auto ns = [&](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count() * perNode; };
  state.counters["engine_ns_per_node"] = ns(engineTime);
  state.counters["raw_ns_per_node"] = ns(rawTime);
  state.counters["above_raw_ns_per_node"] = ns(engineTime) - ns(rawTime);
  state.counters["move_ns_per_node"] = ns(moveTime);
}
BENCHMARK(BM_SceneFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

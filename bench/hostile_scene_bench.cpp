// The largest scenes the budgets allow, read and drawn once at 64 x 64 as the gallery does:
// a sphere of as many grid points as one object may have, a hundred thousand objects, and a
// zig-zag polygon at the tessellation budget (its teeth crossed by the closing edge, the case
// that makes GLU slowest). Each iteration reads the text, draws one frame and destroys the
// scene. peak_MB is the process's peak resident memory so far: run one case a process
// (--benchmark_filter) for its own peak.
#include "components/description.h"
#include "examples/gallery/gallery_scene.h"
#include "geometry/nodes.h"
#include "objects/geometry_budget.h"
#include "scene/stage_viewer.h"
#include "tests/support/hostile_scene_text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>

namespace {

std::string LargestSphere() {
  // 1024 x 512 grid points: the whole budget, sent as strips of a million vertices.
  static_assert(std::int64_t(1024) * 512 == MaxObjectVertices);
  return HostileScene("    object S: TSphere\n      Slices = 1024\n      Stacks = 512\n    end\n");
}

std::string ManyCubes() {
  std::string objects;
  for (int i = 0; i < 100000; ++i)
    objects += "    object C" + std::to_string(i) + ": TCube\n      Position.X = " + std::to_string(i % 9 - 4) +
               "\n      Position.Y = " + std::to_string(i / 9 % 7 - 3) + "\n    end\n";
  return HostileScene(objects);
}

std::string ZigZag() {
  const auto count = static_cast<int>(MaxTessellatedVertices);
  std::string nodes = "      Nodes = <";
  for (int i = 0; i < count; ++i)
    nodes += "\n        item\n          X = " + std::to_string(4.0 * i / count - 2) +
             "\n          Y = " + (i % 2 ? "1" : "-1") + "\n        end";
  return HostileScene("    object Z: TPolygon\n" + nodes + ">\n    end\n");
}

void ReadAndDraw(benchmark::State &state, const std::string &text) {
  RegisterGalleryClasses();
  for (auto _ : state) {
    std::unique_ptr<TComponent> root = CreateFromDescription(text);
    TGLStageViewer *viewer = static_cast<TGalleryScene &>(*root).Viewer();
    viewer->AttachOffscreen(64, 64);
    viewer->PaintFrame();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

BENCHMARK_CAPTURE(ReadAndDraw, LargestSphere, LargestSphere())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDraw, HundredThousandCubes, ManyCubes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDraw, ZigZagAtTheTessellationBudget, ZigZag())->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

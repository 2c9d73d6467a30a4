// The largest scenes the budgets allow, read and drawn once at 64 x 64 as the gallery does:
// a sphere of as many grid points as one object may have, a hundred thousand objects, a
// zig-zag polygon at the crossing budget (its teeth crossed by the closing edge, the case
// that makes GLU slowest), a comb at the point budget (the slowest outline that does not cross
// itself), and material libraries of 10,000 entries that name one another
// (a chain and a ring of second textures) or keep the names they were made with. Each iteration reads the text, draws
// one frame and destroys the scene. peak_MB is the process's peak resident memory so far: run one case a process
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
#include <utility>
#include <vector>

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

std::string Polygon(const std::vector<std::pair<double, double>> &points) {
  std::string nodes = "      Nodes = <";
  for (const auto &[x, y] : points)
    nodes +=
        "\n        item\n          X = " + std::to_string(x) + "\n          Y = " + std::to_string(y) + "\n        end";
  return HostileScene("    object Z: TPolygon\n" + nodes + ">\n    end\n");
}

// As many teeth as crossings are allowed: the closing edge crosses each one.
std::string ZigZag() {
  const auto count = static_cast<int>(MaxTessellatedCrossings);
  std::vector<std::pair<double, double>> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i)
    points.emplace_back(4.0 * i / count - 2, i % 2 ? 1 : -1);
  return Polygon(points);
}

// An outline that never crosses itself but that a sweep line cuts at every tooth at once: the
// slowest plain outline for GLU, at the point budget.
std::string Comb() {
  const auto teeth = static_cast<int>(MaxTessellatedVertices / 4);
  std::vector<std::pair<double, double>> points;
  for (int j = 0; j < teeth; ++j) {
    const double y = -2 + 4.0 * j / teeth, h = 2.0 / teeth;
    points.insert(points.end(), {{1.9, y}, {-2, y}, {-2, y + h}, {1.9, y + h}});
  }
  points[0].first = points.back().first = 2;
  return Polygon(points);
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
BENCHMARK_CAPTURE(ReadAndDraw, CombAtThePointBudget, Comb())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDraw, LibraryChainOf10000, HostileLibraryScene(10000, THostileLibrary::chain))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDraw, LibraryRingOf10000, HostileLibraryScene(10000, THostileLibrary::ring))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDraw, LibraryOf10000UnnamedEntries, HostileLibraryScene(10000, THostileLibrary::unnamed))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

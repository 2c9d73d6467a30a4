// Counting how often an outline crosses itself, the check every polygon passes before GLU
// fills it: a circle (no crossings, the whole outline is swept) and a zig-zag closed across its
// teeth (a crossing a tooth; counting stops past the tessellation budget's limit).
#include "geometry/nodes.h"
#include "geometry/outline_crossings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<TVector3> Circle(int count) {
  std::vector<TVector3> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    points.push_back({static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0});
  }
  return points;
}

std::vector<TVector3> ZigZag(int count) {
  std::vector<TVector3> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i)
    points.push_back({static_cast<float>(4.0 * i / count - 2), i % 2 ? 1.0f : -1.0f, 0});
  return points;
}

void Count(benchmark::State &state, std::vector<TVector3> (*shape)(int)) {
  const std::vector<TVector3> outline = shape(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(CountOutlineCrossings(outline, MaxTessellatedCrossings));
  state.counters["crossings"] = static_cast<double>(CountOutlineCrossings(outline, MaxTessellatedCrossings));
}

BENCHMARK_CAPTURE(Count, Circle, Circle)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, ZigZag, ZigZag)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

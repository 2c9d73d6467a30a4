// A coordinate change reaching its owner: the path every animated property takes once per
// tick (SetComponent -> ReportChange -> the owner).
#include "geometry/coordinates.h"
#include "geometry/update_able.h"

#include <benchmark/benchmark.h>

namespace {

using enum TCoordinatesKind;

// Stands for a scene object: it only counts what reaches it.
class TCountingSceneObject : public TGLUpdateAbleComponent, public TGLNodeOwner {
public:
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
  void CoordinatesChanged(TGLCoordinates &) override { ++Changes; }
  void MarkStructureChanged() override {}
  void SignalChange(TPersistent *) override { ++Changes; }

  TGLCoordinates Position{this, {0, 0, 0, 1}, ckPoint};
  long Changes = 0;
};

void BM_SetComponentToSceneObject(benchmark::State &state) {
  TCountingSceneObject object(nullptr);
  float z = 0;
  for (auto _ : state) {
    object.Position.SetComponent(2, z);
    z += 5;
  }
  benchmark::DoNotOptimize(object.Changes);
}
BENCHMARK(BM_SetComponentToSceneObject);

// Colour-like path: a value object owned by a value object owned by the component.
void BM_SetComponentThroughValueObject(benchmark::State &state) {
  TCountingSceneObject object(nullptr);
  TGLUpdateAbleObject material(&object);
  TGLCoordinates leaf(&material, {0, 0, 0, 0}, ckFree);
  float x = 0;
  for (auto _ : state) {
    leaf.SetComponent(0, x);
    x += 1;
  }
  benchmark::DoNotOptimize(object.Changes);
}
BENCHMARK(BM_SetComponentThroughValueObject);

} // namespace

BENCHMARK_MAIN();

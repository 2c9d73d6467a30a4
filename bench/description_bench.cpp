// Reading and writing a description of many components, each with a value and a reference to
// the one before it. Time per component (the items_per_second counter, inverted) should stay
// flat from 1 000 to 100 000 components: names are looked up through an index, so nothing in
// reading, resolving references, writing or destroying grows with the number of components.
#include "components/description.h"
#include "tests/support/sample_classes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string ManyComponents(int count) {
  std::string text = "object Form1: TSample\n";
  for (int i = 0; i < count; ++i) {
    text += "  object C" + std::to_string(i) + ": TSample\n    Count = " + std::to_string(i) + "\n";
    if (i > 0)
      text += "    Partner = C" + std::to_string(i - 1) + "\n";
    text += "  end\n";
  }
  return text + "end\n";
}

void ReadManyComponents(benchmark::State &state) {
  RegisterSampleClasses();
  const std::string text = ManyComponents(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<TComponent> root = CreateFromDescription(text);
    benchmark::DoNotOptimize(root.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WriteManyComponents(benchmark::State &state) {
  RegisterSampleClasses();
  const std::unique_ptr<TComponent> root = CreateFromDescription(ManyComponents(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string text = WriteDescription(*root);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ReadManyComponents)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteManyComponents)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

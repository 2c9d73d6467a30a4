// The per-frame arithmetic side by side with glm doing the same operation on the same values.
// glm keeps matrices column-major with column vectors, so a TMatrix4 and a glm::mat4 with the
// same sixteen floats are the same transform: our v · M is glm's M * v, and our A · B (A
// first) is glm's B * A. main() checks that both give the same numbers before timing them.
#include "geometry/geometry.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Inputs come from a seeded generator at run time, so nothing can be folded at compile time.
struct Inputs {
  TMatrix4 a, b;
  TVector4 u, v;
  float t;
};

Inputs RandomInputs(std::mt19937 &random) {
  std::uniform_real_distribution<float> value(-2, 2);
  Inputs in{};
  for (TVector4 &row : in.a)
    for (float &x : row)
      x = value(random);
  for (TVector4 &row : in.b)
    for (float &x : row)
      x = value(random);
  for (float &x : in.u)
    x = value(random);
  for (float &x : in.v)
    x = value(random);
  in.t = value(random);
  return in;
}

glm::mat4 ToGlm(const TMatrix4 &m) { return glm::make_mat4(m[0].data()); }
glm::vec4 ToGlm(const TVector4 &v) { return {v[0], v[1], v[2], v[3]}; }

// Each timed iteration applies the operation to a batch of different inputs held in L1 cache,
// so a result reflects the arithmetic rather than loop overhead or code alignment; "per_op"
// is the time of one operation.
constexpr int Batch = 64;

struct GlmInputs {
  glm::mat4 a, b;
  glm::vec4 u, v;
  float t;
};

struct Batches {
  std::vector<Inputs> ours;
  std::vector<GlmInputs> glm;
};

const Batches &TheBatches() {
  static const Batches batches = [] {
    std::mt19937 random(20240607);
    Batches b;
    for (int i = 0; i < Batch; ++i) {
      const Inputs in = RandomInputs(random);
      b.ours.push_back(in);
      b.glm.push_back({ToGlm(in.a), ToGlm(in.b), ToGlm(in.u), ToGlm(in.v), in.t});
    }
    return b;
  }();
  return batches;
}

template <class Input, class Output, class Operation>
void RunBatches(benchmark::State &state, const std::vector<Input> &inputs, Operation operation) {
  std::vector<Output> outputs(inputs.size());
  for (auto _ : state) {
    for (size_t i = 0; i < inputs.size(); ++i)
      outputs[i] = operation(inputs[i]);
    benchmark::DoNotOptimize(outputs.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_op"] = benchmark::Counter(
      static_cast<double>(inputs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void MultiplyMatrices_Ours(benchmark::State &state) {
  RunBatches<Inputs, TMatrix4>(state, TheBatches().ours, [](const Inputs &in) { return MultiplyMatrices(in.a, in.b); });
}

void MultiplyMatrices_Glm(benchmark::State &state) {
  RunBatches<GlmInputs, glm::mat4>(state, TheBatches().glm, [](const GlmInputs &in) { return in.b * in.a; });
}

void Transform4_Ours(benchmark::State &state) {
  RunBatches<Inputs, TVector4>(state, TheBatches().ours, [](const Inputs &in) { return Transform4(in.u, in.a); });
}

void Transform4_Glm(benchmark::State &state) {
  RunBatches<GlmInputs, glm::vec4>(state, TheBatches().glm, [](const GlmInputs &in) { return in.a * in.u; });
}

void Sub4_Ours(benchmark::State &state) {
  RunBatches<Inputs, TVector4>(state, TheBatches().ours, [](const Inputs &in) { return Sub4(in.u, in.v); });
}

void Sub4_Glm(benchmark::State &state) {
  RunBatches<GlmInputs, glm::vec4>(state, TheBatches().glm, [](const GlmInputs &in) { return in.u - in.v; });
}

void Lerp4_Ours(benchmark::State &state) {
  RunBatches<Inputs, TVector4>(state, TheBatches().ours, [](const Inputs &in) { return Lerp4(in.u, in.v, in.t); });
}

void Lerp4_Glm(benchmark::State &state) {
  RunBatches<GlmInputs, glm::vec4>(state, TheBatches().glm,
                                   [](const GlmInputs &in) { return glm::mix(in.u, in.v, in.t); });
}

void InvertMatrix4_Ours(benchmark::State &state) {
  RunBatches<Inputs, TMatrix4>(state, TheBatches().ours, [](const Inputs &in) {
    TMatrix4 m = in.a;
    InvertMatrix4(m);
    return m;
  });
}

void InvertMatrix4_Glm(benchmark::State &state) {
  RunBatches<GlmInputs, glm::mat4>(state, TheBatches().glm, [](const GlmInputs &in) { return glm::inverse(in.a); });
}

BENCHMARK(MultiplyMatrices_Ours);
BENCHMARK(MultiplyMatrices_Glm);
BENCHMARK(Transform4_Ours);
BENCHMARK(Transform4_Glm);
BENCHMARK(Sub4_Ours);
BENCHMARK(Sub4_Glm);
BENCHMARK(Lerp4_Ours);
BENCHMARK(Lerp4_Glm);
BENCHMARK(InvertMatrix4_Ours);
BENCHMARK(InvertMatrix4_Glm);

// Both sides must compute the same thing, or the comparison means nothing.
bool Agree(const float *ours, const float *theirs, int count, const char *what) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(ours[i] - theirs[i]) > 1e-4f * (1 + std::fabs(theirs[i]))) {
      std::fprintf(stderr, "%s: element %d is %g here and %g in glm\n", what, i, ours[i], theirs[i]);
      return false;
    }
  return true;
}

bool SameResultsAsGlm() {
  for (size_t i = 0; i < TheBatches().ours.size(); ++i) {
    const Inputs &in = TheBatches().ours[i];
    const GlmInputs &g = TheBatches().glm[i];
    TMatrix4 inverse = in.a;
    InvertMatrix4(inverse);
    const glm::mat4 product = g.b * g.a, glmInverse = glm::inverse(g.a);
    const glm::vec4 transformed = g.a * g.u, difference = g.u - g.v, mixed = glm::mix(g.u, g.v, g.t);
    if (!(Agree(MultiplyMatrices(in.a, in.b)[0].data(), &product[0][0], 16, "MultiplyMatrices") &&
          Agree(Transform4(in.u, in.a).data(), &transformed[0], 4, "Transform4") &&
          Agree(Sub4(in.u, in.v).data(), &difference[0], 4, "Sub4") &&
          Agree(Lerp4(in.u, in.v, in.t).data(), &mixed[0], 4, "Lerp4") &&
          Agree(inverse[0].data(), &glmInverse[0][0], 16, "InvertMatrix4")))
      return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (!SameResultsAsGlm())
    return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

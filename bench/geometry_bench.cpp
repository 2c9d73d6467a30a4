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

namespace {

// Inputs come from a seeded generator at run time, so nothing can be folded at compile time.
struct Inputs {
  TMatrix4 a, b;
  TVector4 u, v;
  float t;
};

const Inputs &TheInputs() {
  static const Inputs inputs = [] {
    std::mt19937 random(20240607);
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
  }();
  return inputs;
}

glm::mat4 ToGlm(const TMatrix4 &m) { return glm::make_mat4(m[0].data()); }

glm::vec4 ToGlm(const TVector4 &v) { return {v[0], v[1], v[2], v[3]}; }

// DoNotOptimize on the inputs inside the loop makes the compiler assume they changed, so each
// iteration really computes; on the result, that it is used.

void MultiplyMatrices_Ours(benchmark::State &state) {
  TMatrix4 a = TheInputs().a, b = TheInputs().b;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    TMatrix4 r = MultiplyMatrices(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void MultiplyMatrices_Glm(benchmark::State &state) {
  glm::mat4 a = ToGlm(TheInputs().a), b = ToGlm(TheInputs().b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    glm::mat4 r = b * a;
    benchmark::DoNotOptimize(r);
  }
}

void Transform4_Ours(benchmark::State &state) {
  TMatrix4 m = TheInputs().a;
  TVector4 v = TheInputs().u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(v);
    TVector4 r = Transform4(v, m);
    benchmark::DoNotOptimize(r);
  }
}

void Transform4_Glm(benchmark::State &state) {
  glm::mat4 m = ToGlm(TheInputs().a);
  glm::vec4 v = ToGlm(TheInputs().u);
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(v);
    glm::vec4 r = m * v;
    benchmark::DoNotOptimize(r);
  }
}

void Sub4_Ours(benchmark::State &state) {
  TVector4 a = TheInputs().u, b = TheInputs().v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    TVector4 r = Sub4(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void Sub4_Glm(benchmark::State &state) {
  glm::vec4 a = ToGlm(TheInputs().u), b = ToGlm(TheInputs().v);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    glm::vec4 r = a - b;
    benchmark::DoNotOptimize(r);
  }
}

// The weight travels with the vectors in one block of memory: DoNotOptimize on a lone float
// keeps it in a general register, and moving it to and from the vector unit every iteration
// would be all these two benchmarks measured.
template <class Vector> struct LerpInputs {
  Vector a, b;
  float t;
};

void Lerp4_Ours(benchmark::State &state) {
  LerpInputs<TVector4> in{TheInputs().u, TheInputs().v, TheInputs().t};
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    TVector4 r = Lerp4(in.a, in.b, in.t);
    benchmark::DoNotOptimize(r);
  }
}

void Lerp4_Glm(benchmark::State &state) {
  LerpInputs<glm::vec4> in{ToGlm(TheInputs().u), ToGlm(TheInputs().v), TheInputs().t};
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    glm::vec4 r = glm::mix(in.a, in.b, in.t);
    benchmark::DoNotOptimize(r);
  }
}

void InvertMatrix4_Ours(benchmark::State &state) {
  TMatrix4 m = TheInputs().a;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    TMatrix4 r = m;
    InvertMatrix4(r);
    benchmark::DoNotOptimize(r);
  }
}

void InvertMatrix4_Glm(benchmark::State &state) {
  glm::mat4 m = ToGlm(TheInputs().a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    glm::mat4 r = glm::inverse(m);
    benchmark::DoNotOptimize(r);
  }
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
  const Inputs &in = TheInputs();
  const glm::mat4 a = ToGlm(in.a), b = ToGlm(in.b);
  const glm::vec4 u = ToGlm(in.u), v = ToGlm(in.v);
  TMatrix4 inverse = in.a;
  InvertMatrix4(inverse);
  const glm::mat4 product = b * a, glmInverse = glm::inverse(a);
  const glm::vec4 transformed = a * u, difference = u - v, mixed = glm::mix(u, v, in.t);
  return Agree(MultiplyMatrices(in.a, in.b)[0].data(), &product[0][0], 16, "MultiplyMatrices") &&
         Agree(Transform4(in.u, in.a).data(), &transformed[0], 4, "Transform4") &&
         Agree(Sub4(in.u, in.v).data(), &difference[0], 4, "Sub4") &&
         Agree(Lerp4(in.u, in.v, in.t).data(), &mixed[0], 4, "Lerp4") &&
         Agree(inverse[0].data(), &glmInverse[0][0], 16, "InvertMatrix4");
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

// One frame of a title's animation: 1,000 tracks evaluated at one time, alone and written to
// the properties of real scene objects (Title.Apply), with easings of every kind.
#include "animation/title_reader.h"
#include "animation/track.h"
#include "components/classregistry.h"
#include "objects/engine_classes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The root of the benchmark's title; outside the anonymous namespace, so that the registry
// knows it by its plain name.
class TBenchTitleRoot : public TComponent {
public:
  using TComponent::TComponent;
};

namespace {

constexpr int TrackCount = 1000;
constexpr int KeysPerTrack = 8;
const char *const Easings[] = {"linear", "ease-in-out", "smooth", "back-out", "bounce-in-out", "sine-in"};

// A quarter each of positions, directions, colours and numbers, eight keys a second apart.
std::vector<TTrack> MakeTracks() {
  std::vector<TTrack> tracks;
  const TTrackKind kinds[] = {TTrackKind::tkVector, TTrackKind::tkDirection, TTrackKind::tkColor, TTrackKind::tkNumber};
  for (int i = 0; i < TrackCount; ++i) {
    TTrack &track = tracks.emplace_back(kinds[i % 4]);
    for (int k = 0; k < KeysPerTrack; ++k) {
      TEasing easing;
      EasingFromName(Easings[(i + k) % 6], easing);
      const float v = static_cast<float>((i * 7 + k * 3) % 11) / 11;
      track.AddKey(static_cast<float>(k), easing, {v, 1 - v, 0.5f + v, 1});
    }
  }
  return tracks;
}

void BM_EvaluateThousandTracks(benchmark::State &state) {
  const std::vector<TTrack> tracks = MakeTracks();
  float t = 0;
  for (auto _ : state) {
    for (const TTrack &track : tracks)
      benchmark::DoNotOptimize(track.Evaluate(t));
    t = t > KeysPerTrack ? 0 : t + 1.0f / 60;
  }
}
BENCHMARK(BM_EvaluateThousandTracks)->Unit(benchmark::kMicrosecond);

// 250 cubes, each with a Position, Direction, Diffuse and Scale.X track.
std::string MakeTitle() {
  std::string tree = "object Title: TBenchTitleRoot\n  object Stage: TGLStage\n";
  std::string section = "animation\n";
  for (int i = 0; i < TrackCount / 4; ++i) {
    const std::string name = "Cube" + std::to_string(i);
    tree += "    object " + name + ": TCube\n    end\n";
    const char *paths[] = {".Position", ".Direction", ".Material.FrontProperties.Diffuse", ".Scale.X"};
    const char *values[] = {"(%, 1, 2)", "(1, %, 0.5)", "(%, 0.5, 0.25)", "%"};
    for (int p = 0; p < 4; ++p) {
      section += "  track " + name + paths[p] + "\n";
      for (int k = 0; k < KeysPerTrack; ++k) {
        std::string value = values[p];
        value.replace(value.find('%'), 1, std::to_string(0.1 + ((i + k * 3) % 7) / 7.0));
        section += "    key " + std::to_string(k) + " " + value + " " + Easings[(i + k + p) % 6] + "\n";
      }
      section += "  end\n";
    }
  }
  return tree + "  end\nend\n" + section + "end\n";
}

void BM_ApplyThousandTracksToScene(benchmark::State &state) {
  RegisterEngineClasses();
  RegisterClass<TBenchTitleRoot>();
  TTitle title = ReadTitle(MakeTitle(), "bench.title");
  float t = 0;
  for (auto _ : state) {
    title.Animation.Apply(t);
    t = t > KeysPerTrack ? 0 : t + 1.0f / 60;
  }
  state.counters["tracks"] = static_cast<double>(title.Animation.Tracks().size());
}
BENCHMARK(BM_ApplyThousandTracksToScene)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

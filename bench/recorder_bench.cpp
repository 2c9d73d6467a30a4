// The recorder's outputs: whole recordings, and one PNG frame written the old way and the new.
//
// Whole recordings: titlefly-record plays the whole animation at 1280x720 into PNG pictures
// (every tick), an H.264 clip, a VP9 clip and an animated WebP picture (both clips at 30
// frames a second), as a user runs it: one process per iteration, timed by the wall clock
// (llvmpipe and the encoders work in threads of their own). Counters: frames written per second
// (frames_per_s), the peak resident memory of the recording (peak_rss_mib), the processor time
// of all its threads (cpu_s: on a shared machine the wall time mostly measures the others), and
// for the clips how much faster than real time they are made (clip seconds over wall seconds as
// realtime_factor, over processor seconds as cpu_realtime_factor; above 1 is faster than the
// clip plays).
//
// Editors' clips: the title into H.264, ProRes 4444 with alpha, VP9 with alpha and FFV1 (30
// frames a second, 3.1 s), with one sample a pixel and with four, at the sizes --clip-sizes
// names: 160x90 unless asked (a quick run that only shows nothing rotted), and
// --clip-sizes=1280x720,1920x1080,3840x2160 for the real measure. Besides the counters above:
// the wall time over the clip's length (wall_per_clip: below 1 is faster than real time), the
// recorder's own stage times (--stage-times): drawing and reading back on its main thread
// (draw_s, read_back_s), converting and encoding on its second (convert_s, encode_s), and the
// load average when the recording ended (load_1min), for telling a busy machine's figures apart.
// Medians: --benchmark_repetitions=3.
//
// One PNG frame: a real frame of the title (the recorder's own at tick 98, read back from its
// picture) written by the old path (rows copied into a 24-bit bitmap, flipped and swapped to
// blue-green-red, then stb_image_write at its default level) and by the new one (libpng at the
// fast level, straight from the read-back rows).
//
//   recorder_bench [--benchmark_...] [--clip-sizes=WxH,...] [RECORDER PROGRAM_FOLDER]
// PROGRAM_FOLDER holds files/1.bmp; by default the build's program folder and recorder.
#include "pictures/bitmap.h"
#include "recorder/png_frame_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Recorder = TITLEFLY_RECORDER;
std::string ProgramFolder = TITLEFLY_PROGRAM_DIR;
// One a process: runs side by side (several builds on one machine) keep apart.
const std::string Scratch =
    std::filesystem::temp_directory_path().string() + "/titlefly-recorder-bench-" + std::to_string(getpid());

constexpr int kTicks = 308;
constexpr double kClipSeconds = 3.1; // 93 frames at 30 a second

struct TRecording {
  double Seconds = 0;
  double CpuSeconds = 0;
  double PeakMiB = 0;
  // What the recorder wrote on standard error.
  std::string Errors;
};

// One run of the recorder in the program folder; its wall time and peak resident memory.
TRecording Record(const std::vector<std::string> &arguments) {
  std::vector<char *> argv{const_cast<char *>(Recorder.c_str())};
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(const_cast<char *>("--quiet"));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  const std::string errors = Scratch + "-stderr.txt";
  if (child == 0) {
    if (chdir(ProgramFolder.c_str()) != 0 || !std::freopen(errors.c_str(), "w", stderr))
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the recorder failed");
  const auto seconds = [](const timeval &time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  std::ifstream file(errors);
  std::stringstream text;
  text << file.rdbuf();
  std::filesystem::remove(errors);
  return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
          usage.ru_maxrss / 1024.0, text.str()};
}

void BM_Recording(benchmark::State &state, const std::vector<std::string> &arguments, int frames, double clipSeconds) {
  std::filesystem::create_directories(Scratch);
  TRecording recording;
  for (auto _ : state) {
    recording = Record(arguments);
    state.SetIterationTime(recording.Seconds);
  }
  state.counters["frames_per_s"] = frames / recording.Seconds;
  state.counters["peak_rss_mib"] = recording.PeakMiB;
  state.counters["cpu_s"] = recording.CpuSeconds;
  if (clipSeconds > 0) {
    state.counters["realtime_factor"] = clipSeconds / recording.Seconds;
    state.counters["cpu_realtime_factor"] = clipSeconds / recording.CpuSeconds;
  }
  std::filesystem::remove_all(Scratch);
}

BENCHMARK_CAPTURE(BM_Recording, png_every_tick, {Scratch + "/frames"}, kTicks, 0)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Recording, h264, {"--video", Scratch + "/clip.mp4"}, 93, kClipSeconds)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Recording, vp9, {"--video", Scratch + "/clip.webm"}, 93, kClipSeconds)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Recording, webp, {"--animation", Scratch + "/title.webp"}, 93, kClipSeconds)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// The seconds the recorder's --stage-times line gives after name ("draw", "encode", ...).
double StageSeconds(const std::string &errors, const std::string &name) {
  const auto at = errors.find(" " + name + " ");
  return at == std::string::npos ? -1 : std::atof(errors.c_str() + at + name.size() + 2);
}

void BM_EditorsClip(benchmark::State &state, const std::vector<std::string> &arguments) {
  std::filesystem::create_directories(Scratch);
  std::vector<std::string> all = arguments;
  all.emplace_back("--stage-times");
  TRecording recording;
  for (auto _ : state) {
    try {
      recording = Record(all);
    } catch (const std::runtime_error &error) {
      state.SkipWithError(error.what());
      break;
    }
    state.SetIterationTime(recording.Seconds);
  }
  double load = 0;
  getloadavg(&load, 1);
  state.counters["peak_rss_mib"] = recording.PeakMiB;
  state.counters["cpu_s"] = recording.CpuSeconds;
  state.counters["wall_per_clip"] = recording.Seconds / kClipSeconds;
  state.counters["realtime_factor"] = kClipSeconds / recording.Seconds;
  state.counters["cpu_realtime_factor"] = kClipSeconds / recording.CpuSeconds;
  state.counters["load_1min"] = load;
  state.counters["draw_s"] = StageSeconds(recording.Errors, "draw");
  state.counters["read_back_s"] = StageSeconds(recording.Errors, "read-back");
  state.counters["convert_s"] = StageSeconds(recording.Errors, "convert");
  state.counters["encode_s"] = StageSeconds(recording.Errors, "encode");
  std::filesystem::remove_all(Scratch);
}

void RegisterEditorsClips(const std::vector<std::string> &sizes) {
  struct TFormat {
    const char *Name;
    const char *File;
    bool Alpha;
  };
  const TFormat formats[] = {{"h264", "clip.mp4", false},
                             {"prores4444_alpha", "clip.mov", true},
                             {"vp9_alpha", "clip.webm", true},
                             {"ffv1", "clip.mkv", false}};
  for (const std::string &size : sizes)
    for (const TFormat &format : formats)
      for (const char *samples : {"1", "4"}) {
        std::vector<std::string> arguments{"--video", Scratch + "/" + format.File, "--size", size, "--samples",
                                           samples};
        if (format.Alpha)
          arguments.emplace_back("--alpha");
        const std::string name = std::string("BM_EditorsClip/") + format.Name + "/" + size + "/samples_" + samples;
        benchmark::RegisterBenchmark(name.c_str(), BM_EditorsClip, arguments)
            ->Unit(benchmark::kSecond)
            ->UseManualTime()
            ->Iterations(1);
      }
}

// The recorder's frame at tick 98, as OpenGL reads it back: RGBA, bottom row first.
struct TTitleFrame {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
};

const TTitleFrame &TitleFrame() {
  static const TTitleFrame frame = [] {
    const std::string folder = Scratch + "-frame";
    Record({folder, "--every", "98", "--png-level", "0"});
    TBitmap picture;
    picture.LoadFromFile(folder + "/frame-0098.png");
    TTitleFrame read;
    read.Width = picture.Width();
    read.Height = picture.Height();
    read.Pixels.resize(static_cast<std::size_t>(read.Width) * read.Height * 4);
    for (int row = 0; row < read.Height; ++row) {
      const std::uint8_t *source = picture.ScanLine(read.Height - 1 - row);
      std::uint8_t *target = read.Pixels.data() + static_cast<std::size_t>(row) * read.Width * 4;
      for (int x = 0; x < read.Width; ++x) {
        const std::uint8_t *p = source + x * picture.BytesPerPixel();
        target[4 * x] = p[2];
        target[4 * x + 1] = p[1];
        target[4 * x + 2] = p[0];
        target[4 * x + 3] = 255;
      }
    }
    std::filesystem::remove_all(folder);
    return read;
  }();
  return frame;
}

void BM_PngFrameOld(benchmark::State &state) {
  const TTitleFrame &frame = TitleFrame();
  const std::string fileName = Scratch + "-old.png";
  for (auto _ : state) {
    TBitmap bitmap;
    bitmap.SetSize(frame.Width, frame.Height);
    for (int row = 0; row < frame.Height; ++row) {
      const std::uint8_t *source =
          frame.Pixels.data() + static_cast<std::size_t>(frame.Height - 1 - row) * frame.Width * 4;
      std::uint8_t *target = bitmap.ScanLine(row);
      for (int x = 0; x < frame.Width; ++x) {
        target[3 * x] = source[4 * x + 2];
        target[3 * x + 1] = source[4 * x + 1];
        target[3 * x + 2] = source[4 * x];
      }
    }
    bitmap.SaveToFile(fileName);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fileName));
  std::filesystem::remove(fileName);
}
BENCHMARK(BM_PngFrameOld)->Unit(benchmark::kMillisecond);

void BM_PngFrameNew(benchmark::State &state) {
  const TTitleFrame &frame = TitleFrame();
  const std::string fileName = Scratch + "-new.png";
  const TFrame pixels{frame.Width, frame.Height, frame.Pixels, 98};
  for (auto _ : state)
    WritePngFrame(pixels, fileName, static_cast<int>(state.range(0)));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fileName));
  std::filesystem::remove(fileName);
}
BENCHMARK(BM_PngFrameNew)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// The sizes of --clip-sizes=WxH,... (removed from the arguments); the tiny one without it.
std::vector<std::string> TakeClipSizes(int &argc, char **argv) {
  const std::string flag = "--clip-sizes=";
  std::vector<std::string> sizes;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(flag, 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    std::stringstream list(argument.substr(flag.size()));
    for (std::string size; std::getline(list, size, ',');)
      if (!size.empty())
        sizes.push_back(size);
  }
  argc = kept;
  if (sizes.empty())
    sizes.emplace_back("160x90");
  return sizes;
}

} // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> sizes = TakeClipSizes(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (argc == 3) {
    Recorder = argv[1];
    ProgramFolder = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: recorder_bench [--benchmark_...] [--clip-sizes=WxH,...] [RECORDER PROGRAM_FOLDER]\n");
    return 2;
  }
  RegisterEditorsClips(sizes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

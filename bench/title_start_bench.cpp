// A title file's start against the program's own: from nothing to the first frame read back,
// off-screen on Mesa (llvmpipe) at 1280x720.
//
// In this process (warm: the fonts and llvmpipe's shaders are already loaded after the first
// iteration):
//   ProgramStart: the main window from its compiled-in description with its start-up
//     adjustments (the floor picture from files/1.bmp), an off-screen surface, the first frame.
//   TitleStart/<title>: an off-screen viewer, the title file read (description, animation
//     section, fields) and bound, the first frame at time 0.
// As a user runs it (cold: a new titlefly-record process each time, which also pays for the
// process, the libraries and the PNG written):
//   RecorderProgramFirstFrame: titlefly-record FOLDER --frames 1-1 (the start and one tick).
//   RecorderTitleStill/<title>: titlefly-record --title FILE --still 0 FILE.png.
//
//   title_start_bench [--benchmark_...]   (runs in the program's folder, for files/1.bmp)
#include "animation/title_player.h"
#include "app/main_window.h"
#include "objects/font_manager.h"
#include "platform/exception.h"
#include "scene/stage_viewer.h"
#include "window/application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const char *const kTitles[] = {TITLEFLY_SOURCE_DIR "/examples/titles/plain.title",
                               TITLEFLY_SOURCE_DIR "/examples/titles/lower-third.title",
                               TITLEFLY_SOURCE_DIR "/examples/titles/credits.title"};

std::string BaseName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

void ProgramStart(benchmark::State &state) {
  RegisterMainWindowClasses();
  std::vector<std::uint8_t> pixels;
  for (auto _ : state) {
    TApplication application;
    std::string error;
    application.OnException = [&](TPersistent *, const std::exception &e) { error = ExceptionMessage(e); };
    application.CreateForm(Form1);
    Form1->GLStageViewer1->AttachOffscreen(kWidth, kHeight);
    Form1->GLStageViewer1->PaintFrame();
    Form1->GLStageViewer1->ReadOffscreenPixels(pixels);
    DiscardFontManager();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

void TitleStart(benchmark::State &state, const std::string &file) {
  RegisterTitleClasses();
  std::vector<std::uint8_t> pixels;
  for (auto _ : state) {
    TComponent owner(nullptr);
    TGLStageViewer &viewer = *owner.CreateComponent<TGLStageViewer>();
    viewer.AttachOffscreen(kWidth, kHeight);
    auto player = std::make_unique<TTitlePlayer>(viewer);
    player->Show(LoadTitle(file));
    player->Play(0);
    viewer.PaintFrame();
    viewer.ReadOffscreenPixels(pixels);
    player.reset();
    DiscardFontManager();
  }
}

const std::string kFolder = "/tmp/title_start_bench-" + std::to_string(getpid());

// One run of the recorder in the program's folder, timed by the wall clock (its work is in
// another process); its outputs go to kFolder.
void RunRecorder(benchmark::State &state, const std::string &arguments) {
  const std::string command = "'" TITLEFLY_RECORDER "' " + arguments + " --size 1280x720 --quiet 2>/dev/null";
  for (auto _ : state) {
    std::string fresh = "rm -rf '" + kFolder;
    fresh += "' && mkdir -p '";
    fresh += kFolder;
    fresh += "'";
    std::system(fresh.c_str());
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (status != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
  }
  std::system(("rm -rf '" + kFolder + "'").c_str());
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // The floor picture is read from the folder the program runs in.
  if (chdir(TITLEFLY_PROGRAM_DIR) != 0)
    return 1;
  benchmark::RegisterBenchmark("ProgramStart", ProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime();
  for (const char *title : kTitles)
    benchmark::RegisterBenchmark(("TitleStart/" + BaseName(title)).c_str(),
                                 [title](benchmark::State &state) { TitleStart(state, title); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  benchmark::RegisterBenchmark(
      "RecorderProgramFirstFrame",
      [](benchmark::State &state) { RunRecorder(state, "'" + kFolder + "/frames' --frames 1-1"); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  for (const char *title : kTitles)
    benchmark::RegisterBenchmark(("RecorderTitleStill/" + BaseName(title)).c_str(),
                                 [title](benchmark::State &state) {
                                   RunRecorder(state, std::string("--title '") + title + "' --still 0 '" + kFolder +
                                                          "/still.png'");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

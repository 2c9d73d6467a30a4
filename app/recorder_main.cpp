// titlefly-record: plays the title program off-screen, without an X server, and writes every
// frame as a PNG picture and every timer tick as a row of ticks.csv.
//
//   titlefly-record FOLDER [--size WxH] [--every N]
//
// The same description, handlers and engine as the program; a virtual clock stands in for the
// timers, so every tick is followed by exactly one frame however long a frame takes. Messages
// that the program shows in boxes (a missing floor picture) go to standard error instead, and
// the recording goes on.
#include "app/main_window.h"
#include "app/virtual_clock.h"
#include "objects/mesh.h"
#include "objects/space_text.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "pictures/bitmap.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "scene/camera.h"
#include "scene/stage_viewer.h"
#include "window/application.h"
#include "window/timer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TOptions {
  std::string Folder;
  int Width = 1280;
  int Height = 720;
  int Every = 1;
};

TOptions ParseOptions(TCommandLine &commandLine) {
  TOptions options;
  std::string arg;
  while (commandLine.Next(arg)) {
    if (arg == "--size") {
      const TPixelSize size = commandLine.Size(commandLine.Value(arg));
      options.Width = size.Width;
      options.Height = size.Height;
    } else if (arg == "--every") {
      options.Every = commandLine.PositiveNumber(commandLine.Value(arg), "--every");
    } else if (arg.starts_with("-")) {
      commandLine.Refuse("unknown option " + arg);
    } else if (options.Folder.empty()) {
      options.Folder = arg;
    } else {
      commandLine.Refuse("one output folder only");
    }
  }
  if (options.Folder.empty())
    commandLine.Refuse("usage: titlefly-record FOLDER [--size WxH] [--every N]");
  return options;
}

// The folder exists (made when missing) and takes new files.
void PrepareFolder(const TCommandLine &commandLine, const std::string &folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder) || access(folder.c_str(), W_OK) != 0)
    commandLine.Refuse("cannot write to folder '" + folder + "'");
}

// How many ticks the animation takes from the description's start: each text moves to -2 in
// whole steps, then 80 orbit ticks and 170 back-away ticks.
int ExpectedTicks(const TForm1 &form) {
  const std::array<std::pair<const TSpaceText *, double>, 4> texts = {
      {{form.SpaceText1, 5}, {form.SpaceText2, 10}, {form.SpaceText3, 10}, {form.SpaceText4, 5}}};
  int ticks = 250;
  for (const auto &[text, step] : texts)
    ticks += std::max(1, static_cast<int>(std::ceil((-2.0 - text->Position().Z()) / step)));
  return ticks;
}

void WriteFrame(TGLStageViewer &viewer, int width, int height, const std::string &fileName) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  DeactivateRenderingContext();
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  for (int row = 0; row < height; ++row) {
    // OpenGL's first row is the bottom one.
    const std::uint8_t *source = rgba.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
    std::uint8_t *target = bitmap.ScanLine(row);
    for (int x = 0; x < width; ++x) {
      target[3 * x] = source[4 * x + 2];
      target[3 * x + 1] = source[4 * x + 1];
      target[3 * x + 2] = source[4 * x];
    }
  }
  bitmap.SaveToFile(fileName);
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void ShowProgress(int done, int total) {
  static const bool terminal = isatty(STDERR_FILENO) != 0;
  if (terminal) {
    constexpr int kWidth = 40;
    const int filled = total > 0 ? std::min(kWidth, done * kWidth / total) : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d ticks", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done, total);
  } else if (done % 50 == 0 || done == total) {
    std::fprintf(stderr, "%d/%d ticks\n", done, total);
  }
}

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("titlefly-record", argc, argv);
  const TOptions options = ParseOptions(commandLine);
  PrepareFolder(commandLine, options.Folder);
  std::ofstream ticks(options.Folder + "/ticks.csv");
  if (!ticks)
    commandLine.Refuse("cannot write to folder '" + options.Folder + "'");

  TApplication application;
  // What the program shows in error boxes is reported here; the recording goes on.
  application.OnException = [](TPersistent *, const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
  };
  RegisterMainWindowClasses();
  try {
    application.CreateForm(Form1);
    Form1->GLStageViewer1->AttachOffscreen(options.Width, options.Height);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "titlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }

  TForm1 &form = *Form1;
  TVirtualClock clock({form.Timer1, form.Timer2, form.Timer3, form.Timer4, form.Timer5, form.Timer6});
  const int total = ExpectedTicks(form);
  ticks << "tick,timer,counter,text1_z,text2_z,text3_z,text4_z,mesh_visible,camera_x,camera_y,camera_z\n";
  try {
    form.GLStageViewer1->PaintFrame(); // the start, before the first tick
    for (int tick = 1; !application.Terminated(); ++tick) {
      TTimer *timer = clock.Tick();
      if (!timer)
        break;
      form.GLStageViewer1->PaintFrame();
      if (tick % options.Every == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", tick);
        WriteFrame(*form.GLStageViewer1, options.Width, options.Height, options.Folder + name);
      }
      const TVector4 &camera = form.GLCamera1->Position().Values();
      ticks << tick << ',' << timer->Name() << ',' << TickCounter << ',' << Number(form.SpaceText1->Position().Z())
            << ',' << Number(form.SpaceText2->Position().Z()) << ',' << Number(form.SpaceText3->Position().Z()) << ','
            << Number(form.SpaceText4->Position().Z()) << ',' << (form.Mesh1->Visible() ? 1 : 0) << ','
            << Number(camera[0]) << ',' << Number(camera[1]) << ',' << Number(camera[2]) << '\n';
      ShowProgress(tick, std::max(total, tick));
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "\ntitlefly-record: %s\n", ExceptionMessage(error).c_str());
    return 1;
  }
  if (isatty(STDERR_FILENO))
    std::fputc('\n', stderr);
  ticks.close();
  if (!ticks)
    commandLine.Refuse("cannot write ticks.csv in '" + options.Folder + "'");
  return 0;
}

// gallery: draws a scene description off-screen and writes the picture as a PNG file.
//
//   gallery SCENE.txt OUT.png [--size WxH]
//
// The description's root is a TGalleryScene holding a TGLStageViewer (with its Camera set)
// and a TGLStage. No window and no X server are needed: the viewer draws on an EGL surface.
// A bad command line, a scene file that cannot be read and an output that cannot be written
// end the program with status 2 and one line on standard error. What the engine draws in a
// reduced form (a count past its geometry budget, for example) is reported on standard error
// as "gallery: warning: ...", the first MaxShownWarnings of them.
#include "examples/gallery/gallery_scene.h"

#include "components/description.h"
#include "geometry/engine_warnings.h"
#include "pictures/bitmap.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "platform/file_path.h"
#include "scene/stage_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int MaxShownWarnings = 20;

struct TOptions {
  std::string Scene;
  std::string Output;
  int Width = 800;
  int Height = 450;
};

const char *const kHelp = R"(usage: gallery SCENE.txt OUT.png [--size WxH]

Draws the scene description SCENE.txt off-screen and writes the picture to OUT.png.
  --size WxH   the picture's size (default 800x450)
  --help       this text
  --version    the program's version
)";

TOptions ParseOptions(TCommandLine &commandLine) {
  TOptions options;
  std::vector<std::string> files;
  std::string arg;
  while (commandLine.Next(arg)) {
    if (arg == "--size") {
      const TPixelSize size = commandLine.Size(commandLine.Value(arg));
      options.Width = size.Width;
      options.Height = size.Height;
    } else if (arg.starts_with("-")) {
      commandLine.Refuse("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2)
    commandLine.Refuse("usage: gallery SCENE.txt OUT.png [--size WxH] (see --help)");
  options.Scene = files[0];
  options.Output = files[1];
  if (!HasExtension(options.Output, ".png"))
    commandLine.Refuse("the output must be a .png file: '" + options.Output + "'");
  return options;
}

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("gallery", argc, argv, kHelp);
  const TOptions options = ParseOptions(commandLine);
  RegisterGalleryClasses();
  int warnings = 0;
  SetEngineWarningHandler([&warnings](const std::string &message) {
    if (++warnings <= MaxShownWarnings)
      std::fprintf(stderr, "gallery: warning: %s\n", message.c_str());
    else if (warnings == MaxShownWarnings + 1)
      std::fprintf(stderr, "gallery: warning: more warnings are not shown\n");
  });

  std::unique_ptr<TComponent> root;
  try {
    root = CreateFromDescriptionFile(options.Scene);
  } catch (const std::exception &error) {
    commandLine.Refuse(options.Scene + ": " + std::string(error.what()));
  }
  auto *scene = dynamic_cast<TGalleryScene *>(root.get());
  if (!scene)
    commandLine.Refuse(options.Scene + ": the description's root must be a TGalleryScene, not a " + root->ClassName());
  TGLStageViewer *viewer = scene->Viewer();
  if (!viewer || !viewer->Camera())
    commandLine.Refuse(options.Scene + ": the description holds no TGLStageViewer with a Camera");

  TBitmap picture;
  try {
    viewer->AttachOffscreen(options.Width, options.Height);
    viewer->PaintFrame();
    viewer->ReadOffscreenPicture(picture);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "gallery: %s\n", error.what());
    return 1;
  }
  try {
    picture.SaveToFile(options.Output);
  } catch (const std::exception &error) {
    commandLine.Refuse(error.what());
  }
  return 0;
}

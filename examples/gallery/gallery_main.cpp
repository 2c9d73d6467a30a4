// gallery: draws a scene description off-screen and writes the picture as a PNG file.
//
//   gallery SCENE.txt OUT.png [--size WxH]
//
// The description's root is a TGalleryScene holding a TGLStageViewer (with its Camera set)
// and a TGLStage. No window and no X server are needed: the viewer draws on an EGL surface.
// A bad command line, a scene file that cannot be read and an output that cannot be written
// end the program with status 2 and one line on standard error.
#include "examples/gallery/gallery_scene.h"

#include "components/description.h"
#include "opengl/entry_points.h"
#include "opengl/rendering_context.h"
#include "pictures/bitmap.h"
#include "platform/command_line.h"
#include "platform/exception.h"
#include "scene/stage_viewer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TOptions {
  std::string Scene;
  std::string Output;
  int Width = 800;
  int Height = 450;
};

bool EndsWithPng(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.size() > 4 && name.ends_with(".png");
}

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
    commandLine.Refuse("usage: gallery SCENE.txt OUT.png [--size WxH]");
  options.Scene = files[0];
  options.Output = files[1];
  if (!EndsWithPng(options.Output))
    commandLine.Refuse("the output must be a .png file: '" + options.Output + "'");
  return options;
}

// The viewer's last frame into bitmap, top row first, 24 bits a pixel.
void ReadFrame(TGLStageViewer &viewer, int width, int height, TBitmap &bitmap) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  ActivateRenderingContext(viewer.DC(), viewer.RenderingContext());
  GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  DeactivateRenderingContext();
  bitmap.SetSize(width, height);
  for (int row = 0; row < height; ++row) {
    // OpenGL's first row is the bottom one; the picture's pixels are blue, green, red.
    const std::uint8_t *source = rgba.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
    std::uint8_t *target = bitmap.ScanLine(row);
    for (int x = 0; x < width; ++x) {
      target[3 * x] = source[4 * x + 2];
      target[3 * x + 1] = source[4 * x + 1];
      target[3 * x + 2] = source[4 * x];
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  TCommandLine commandLine("gallery", argc, argv);
  const TOptions options = ParseOptions(commandLine);
  RegisterGalleryClasses();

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
    ReadFrame(*viewer, options.Width, options.Height, picture);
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

// An animation drawn off-screen frame by frame and written as numbered PNGs: a sphere rolls
// around a cylinder while the camera keeps looking at it. The program owns the clock: each
// frame sets the scene for its time, then draws it.
//
//   offscreen_animation FOLDER [FRAMES]      (default 24 frames)
#include <titlefly/objects/cylinders.h>
#include <titlefly/objects/sphere.h>
#include <titlefly/pictures/bitmap.h>
#include <titlefly/scene/camera.h>
#include <titlefly/scene/light_source.h>
#include <titlefly/scene/stage.h>
#include <titlefly/scene/stage_viewer.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: offscreen_animation FOLDER [FRAMES]\n");
    return 2;
  }
  const int frames = argc == 3 ? std::stoi(argv[2]) : 24;
  try {
    TComponent root(nullptr);
    auto &stage = *root.CreateComponent<TGLStage>();
    auto &camera = *root.CreateComponent<TGLCamera>();
    stage.CamerasRoot().AttachChild(&camera);
    camera.Position().SetPointXYZ(0, 3, 9);
    auto &light = *root.CreateComponent<TGLLightSource>();
    stage.ObjectsRoot().AttachChild(&light);
    light.Position().SetPointXYZ(2, 8, 6);

    auto &post = *root.CreateComponent<TCylinder>();
    stage.ObjectsRoot().AttachChild(&post);
    post.SetHeight(2);
    post.Material().FrontProperties().Diffuse().SetColorVector({0.3f, 0.6f, 0.3f, 1});
    auto &ball = *root.CreateComponent<TSphere>();
    stage.ObjectsRoot().AttachChild(&ball);
    ball.SetRadius(0.4f);
    ball.Material().FrontProperties().Diffuse().SetColorVector({0.9f, 0.3f, 0.2f, 1});
    camera.SetTargetObject(&ball); // the camera turns to the ball wherever it is

    auto &viewer = *root.CreateComponent<TGLStageViewer>();
    viewer.SetCamera(&camera);
    viewer.AttachOffscreen(240, 180);
    TBitmap picture;
    for (int frame = 0; frame < frames; ++frame) {
      const float turn = 6.2831853f * static_cast<float>(frame) / static_cast<float>(frames);
      ball.Position().SetPointXYZ(2 * std::cos(turn), 0, 2 * std::sin(turn));
      viewer.PaintFrame();
      viewer.ReadOffscreenPicture(picture);
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%04d.png", frame);
      picture.SaveToFile(argv[1] + std::string(name));
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "offscreen_animation: %s\n", error.what());
    return 1;
  }
  return 0;
}

// A cube with a picture on its faces, lit, drawn off-screen to a PNG.
//
//   textured_cube PICTURE OUT.png
#include <titlefly/materials/texture_settings.h>
#include <titlefly/objects/cube.h>
#include <titlefly/pictures/bitmap.h>
#include <titlefly/scene/camera.h>
#include <titlefly/scene/light_source.h>
#include <titlefly/scene/stage.h>
#include <titlefly/scene/stage_viewer.h>

#include <cstdio>
#include <exception>

int main(int argc, char **argv) {
  // Exit code 2 for wrong arguments, 1 for anything thrown.
  if (argc != 3) {
    std::fprintf(stderr, "usage: textured_cube PICTURE OUT.png\n");
    return 2;
  }
  try {
    TComponent root(nullptr); // owns every component below
    auto &stage = *root.CreateComponent<TGLStage>();

    auto &camera = *root.CreateComponent<TGLCamera>();
    stage.CamerasRoot().AttachChild(&camera);
    // The camera sits 3.5 units out on z and looks back along -z.
    camera.Position().SetPointXYZ(0, 0, 3.5f);
    camera.Direction().SetVectorXYZ(0, 0, -1);

    auto &light = *root.CreateComponent<TGLLightSource>();
    stage.ObjectsRoot().AttachChild(&light);
    light.Position().SetPointXYZ(3, 4, 8);

    auto &cube = *root.CreateComponent<TCube>();
    stage.ObjectsRoot().AttachChild(&cube);
    // The cube is turned 35 degrees and pitched 25 degrees.
    cube.SetTurnAngle(35);
    cube.SetPitchAngle(25);
    TGLTexture &texture = cube.Material().Texture();
    // A picture that cannot be loaded throws, which the catch below reports.
    texture.Image().LoadImageFromFile(argv[1]);
    texture.SetDisabled(false);                         // textures start disabled
    texture.SetTextureMode(TGLTextureMode::tmModulate); // the default (decal) ignores lighting
    // A white diffuse colour leaves the picture's colours as they are under modulate, so only the
    // lighting shades them.
    cube.Material().FrontProperties().Diffuse().SetColorVector({1, 1, 1, 1});

    auto &viewer = *root.CreateComponent<TGLStageViewer>();
    viewer.SetCamera(&camera);
    viewer.SetBackgroundColor(0x402010); // 0x00BBGGRR: a dark blue
    viewer.AttachOffscreen(320, 240);
    viewer.PaintFrame();

    TBitmap picture;
    // Copies the frame painted above into picture.
    viewer.ReadOffscreenPicture(picture);
    picture.SaveToFile(argv[2]);
  } catch (const std::exception &error) {
    // Reports any error from loading, drawing or saving and exits with 1.
    std::fprintf(stderr, "textured_cube: %s\n", error.what());
    return 1;
  }
  return 0;
}

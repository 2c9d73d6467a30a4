// A scene made in code with the titlefly engine: a lit sphere beside a line of extruded text,
// drawn off-screen (no window, no X server) and written to a PNG picture.
//
//   consumer OUT.png
#include <titlefly/objects/space_text.h>
#include <titlefly/objects/sphere.h>
#include <titlefly/pictures/bitmap.h>
#include <titlefly/scene/camera.h>
#include <titlefly/scene/light_source.h>
#include <titlefly/scene/stage.h>
#include <titlefly/scene/stage_viewer.h>

#include <cstdio>
#include <exception>

int main(int argc, char **argv) {
  // Usage errors exit with 2, and anything thrown below exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer OUT.png\n");
    return 2;
  }
  constexpr int width = 480, height = 240;
  try {
    // The root owns every component, as a form would.
    TComponent root(nullptr);
    // Every component is made by root and is destroyed with it at the end of the try block.
    auto &stage = *root.CreateComponent<TGLStage>();

    auto &camera = *root.CreateComponent<TGLCamera>();
    // Cameras hang under CamerasRoot, and the light and objects under ObjectsRoot.
    stage.CamerasRoot().AttachChild(&camera);
    camera.SetFocalLength(100);
    camera.SetDepthOfView(100);
    // The camera sits at z = 12 and looks along -z toward the origin.
    camera.Position().SetZ(12);
    camera.Direction().SetZ(-1);

    auto &light = *root.CreateComponent<TGLLightSource>();
    stage.ObjectsRoot().AttachChild(&light);
    light.SetLightStyle(TLightStyle::lsOmni);
    light.Position().SetPointXYZ(4, 8, 20);

    auto &sphere = *root.CreateComponent<TSphere>();
    stage.ObjectsRoot().AttachChild(&sphere);
    // The sphere sits left of the origin at x = -2.7, and the text starts at x = -1.3.
    sphere.Position().SetX(-2.7f);
    sphere.SetRadius(1);
    sphere.SetSlices(32);
    sphere.SetStacks(24);
    // Colour vectors are red, green, blue and alpha, from 0 to 1.
    sphere.Material().FrontProperties().Diffuse().SetColorVector({0.2f, 0.5f, 0.9f, 1});

    auto &text = *root.CreateComponent<TSpaceText>();
    stage.ObjectsRoot().AttachChild(&text);
    text.Position().SetPointXYZ(-1.3f, -0.4f, 0);
    text.SetTurnAngle(-25);
    text.Font().SetName("DejaVu Sans");
    text.Font().SetStyle(TFontStyles{TFontStyle::fsBold});
    text.SetExtrusion(0.3f);
    text.SetText("engine");
    text.Material().FrontProperties().Diffuse().SetColorVector({0.95f, 0.75f, 0.2f, 1});

    auto &viewer = *root.CreateComponent<TGLStageViewer>();
    viewer.SetCamera(&camera);
    // In the 0x00BBGGRR layout this is blue 0x30, green 0x20 and red 0x18.
    viewer.SetBackgroundColor(0x302018);
    // The off-screen target has to exist before PaintFrame draws into it.
    viewer.AttachOffscreen(width, height);
    viewer.PaintFrame();

    TBitmap picture;
    // Copies the frame just painted into picture, which is then written to the path given on the
    // command line.
    viewer.ReadOffscreenPicture(picture);
    picture.SaveToFile(argv[1]);
  } catch (const std::exception &error) {
    // Load, draw and save errors all arrive here as std::exception.
    std::fprintf(stderr, "consumer: %s\n", error.what());
    return 1;
  }
  return 0;
}

// Extruded text whose look comes from a material library: two words share one "Gold" entry,
// a third names "Chrome". Changing an entry changes every object that names it.
//
//   text_with_library OUT.png
#include <titlefly/materials/lib_material.h>
#include <titlefly/materials/material_library.h>
#include <titlefly/objects/space_text.h>
#include <titlefly/pictures/bitmap.h>
#include <titlefly/scene/camera.h>
#include <titlefly/scene/light_source.h>
#include <titlefly/scene/stage.h>
#include <titlefly/scene/stage_viewer.h>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: text_with_library OUT.png\n");
    return 2;
  }
  try {
    TComponent root(nullptr);
    auto &stage = *root.CreateComponent<TGLStage>();

    // The library is a component of root like the scene objects, and the texts below refer to its
    // entries by name.
    auto &library = *root.CreateComponent<TGLMaterialLibrary>();
    // Add returns a reference to the new entry, which is then named and coloured in place.
    TGLLibMaterial &gold = library.Materials().Add();
    gold.SetName("Gold");
    gold.Material().FrontProperties().Diffuse().SetColorVector({0.9f, 0.7f, 0.2f, 1});
    // A pale specular colour and shininess 64 give Gold a tight highlight, while Chrome sets only
    // a diffuse colour.
    gold.Material().FrontProperties().Specular().SetColorVector({1, 1, 0.8f, 1});
    gold.Material().FrontProperties().SetShininess(64);
    TGLLibMaterial &chrome = library.Materials().Add();
    chrome.SetName("Chrome");
    chrome.Material().FrontProperties().Diffuse().SetColorVector({0.6f, 0.65f, 0.7f, 1});

    auto &camera = *root.CreateComponent<TGLCamera>();
    stage.CamerasRoot().AttachChild(&camera);
    camera.Position().SetPointXYZ(0, 0, 10);
    camera.Direction().SetVectorXYZ(0, 0, -1);
    auto &light = *root.CreateComponent<TGLLightSource>();
    stage.ObjectsRoot().AttachChild(&light);
    light.Position().SetPointXYZ(-4, 6, 10);

    const struct {
      const char *text, *entry;
      float y;
    } lines[] = {{"molten", "Gold", 1.2f}, {"metal", "Chrome", 0}, {"glow", "Gold", -1.2f}};
    for (const auto &line : lines) {
      // Each word is its own TSpaceText, owned by root and attached to the stage.
      auto &text = *root.CreateComponent<TSpaceText>();
      stage.ObjectsRoot().AttachChild(&text);
      text.Font().SetName("DejaVu Sans");
      text.SetText(line.text);
      text.SetExtrusion(0.4f);
      text.SetTurnAngle(-20);
      // Rows start at x = -2 and sit 1.2 apart vertically, around y = 0.
      text.Position().SetPointXYZ(-2, line.y, 0);
      // The material names an entry of library rather than holding its own colours, so changing
      // Gold changes both words that name it.
      text.Material().SetMaterialLibrary(&library);
      text.Material().SetLibMaterialName(line.entry);
    }

    auto &viewer = *root.CreateComponent<TGLStageViewer>();
    viewer.SetCamera(&camera);
    // The off-screen size is 320 by 240, and the frame is read back after it is painted.
    viewer.AttachOffscreen(320, 240);
    viewer.PaintFrame();
    TBitmap picture;
    viewer.ReadOffscreenPicture(picture);
    picture.SaveToFile(argv[1]);
  } catch (const std::exception &error) {
    // Load, draw and save errors end here with exit code 1.
    std::fprintf(stderr, "text_with_library: %s\n", error.what());
    return 1;
  }
  return 0;
}

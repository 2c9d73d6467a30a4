// A scene read from a description file and drawn off-screen: the camera, the objects and the
// viewer all come from the text, the program only registers the classes it may name.
//
//   description_file SCENE.txt OUT.png       (scene.txt next to this file is one)
#include <titlefly/components/classregistry.h>
#include <titlefly/components/description.h>
#include <titlefly/objects/engine_classes.h>
#include <titlefly/pictures/bitmap.h>
#include <titlefly/scene/stage_viewer.h>

#include <cstdio>
#include <exception>

// The class of the description's root: the program's own, as a form's class would be.
class TSceneFile : public TComponent {
public:
  using TComponent::TComponent;
};

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: description_file SCENE.txt OUT.png\n");
    return 2;
  }
  try {
    RegisterEngineClasses(); // every class of the engine, by the name a description writes
    RegisterClass<TSceneFile>();
    const std::unique_ptr<TComponent> root = CreateFromDescriptionFile(argv[1]);
    auto *viewer = dynamic_cast<TGLStageViewer *>(root->FindComponent("Viewer"));
    if (!viewer) {
      std::fprintf(stderr, "description_file: %s has no TGLStageViewer named Viewer\n", argv[1]);
      return 1;
    }
    viewer->AttachOffscreen(320, 240);
    viewer->PaintFrame();
    TBitmap picture;
    viewer->ReadOffscreenPicture(picture);
    picture.SaveToFile(argv[2]);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "description_file: %s\n", error.what());
    return 1;
  }
  return 0;
}

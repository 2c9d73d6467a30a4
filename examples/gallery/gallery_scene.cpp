/*
 * Finds the viewer among a scene's direct components, where the first one wins, and registers by
 * name every class a gallery description may create.
 */
#include "examples/gallery/gallery_scene.h"

#include "components/classregistry.h"
#include "objects/engine_classes.h"
#include "scene/stage_viewer.h"

TGLStageViewer *TGalleryScene::Viewer() const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto *viewer = dynamic_cast<TGLStageViewer *>(Components(i)))
      return viewer;
  return nullptr;
}

void RegisterGalleryClasses() {
  RegisterEngineClasses();
  RegisterClass<TGalleryScene>();
}

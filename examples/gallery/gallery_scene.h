// The root of a gallery description: a plain holder for a viewer, its scene and whatever else
// the description names (a material library, for example).
#pragma once

#include "components/component.h"

class TGLStageViewer;

class TGalleryScene : public TComponent {
public:
  using TComponent::TComponent;

  // The first viewer the description holds, or none.
  TGLStageViewer *Viewer() const;
};

// Makes TGalleryScene and every engine class known by name.
void RegisterGalleryClasses();

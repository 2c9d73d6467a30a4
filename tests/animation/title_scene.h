// A small scene for the title tests: a root holding a scene with a camera, a light, a cube
// and a text, read through the description reader like any title's object tree.
#pragma once

#include "components/classregistry.h"
#include "components/component.h"
#include "components/description.h"
#include "objects/engine_classes.h"

#include <memory>

class TTitleTestRoot : public TComponent {
public:
  using TComponent::TComponent;
};

inline constexpr const char *TitleTestScene = R"(object Title: TTitleTestRoot
  object Stage: TGLStage
    object Light1: TGLLightSource
      Position.Y = 8
    end
    object Camera1: TGLCamera
      Position.Z = 10
    end
    object Cube1: TCube
      Position.X = 1
    end
    object Text1: TSpaceText
      Text = 'Hi'
    end
  end
end
)";

inline void RegisterTitleTestClasses() {
  RegisterEngineClasses();
  RegisterClass<TTitleTestRoot>();
}

inline std::unique_ptr<TComponent> MakeTitleTestScene() {
  RegisterTitleTestClasses();
  return CreateFromDescription(TitleTestScene);
}

// Small scenes for the scene engine's tests: a drawable test node that counts how often its
// geometry is emitted, and a scene owned by a plain root component, as a form would own it.
#pragma once

#include "components/classregistry.h"
#include "opengl/entry_points.h"
#include "scene/scene_classes.h"
#include "scene/stage.h"
#include "scene/stage_object.h"

#include <memory>

// A unit square in the node's xy plane facing +z, with its normal.
class TTestQuad : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;
  void EmitGeometry(TRenderContextInfo &) override {
    ++Emitted;
    GL.glBegin(GL_QUADS);
    GL.glNormal3f(0, 0, 1);
    GL.glVertex3f(-0.5f, -0.5f, 0);
    GL.glVertex3f(0.5f, -0.5f, 0);
    GL.glVertex3f(0.5f, 0.5f, 0);
    GL.glVertex3f(-0.5f, 0.5f, 0);
    GL.glEnd();
  }
  int Emitted = 0;
};

inline void RegisterTestClasses() {
  RegisterSceneClasses();
  RegisterClass<TTestQuad>();
}

// A root component that owns a scene, as a form does.
struct TSceneFixture {
  TSceneFixture() { RegisterTestClasses(); }
  std::unique_ptr<TComponent> Root = std::make_unique<TComponent>(nullptr);
  TGLStage &Scene = *Root->CreateComponent<TGLStage>();

  template <class T> T &Add(TGLBaseSceneObject *parent = nullptr) {
    T *node = Root->CreateComponent<T>();
    (parent ? *parent : static_cast<TGLBaseSceneObject &>(Scene.ObjectsRoot())).AttachChild(node);
    return *node;
  }
};

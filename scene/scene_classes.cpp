/*
 * Registers the scene's node, camera, light, stage and viewer classes by name, then the behaviour
 * and extension classes through their own registration functions.
 */
#include "scene/scene_classes.h"

#include "components/classregistry.h"
#include "scene/behaviours.h"
#include "scene/camera.h"
#include "scene/extension_classes.h"
#include "scene/light_source.h"
#include "scene/stage.h"
#include "scene/stage_object.h"
#include "scene/stage_viewer.h"

void RegisterSceneClasses() {
  RegisterClass<TGLBaseSceneObject>();
  RegisterClass<TGLCustomSceneObject>();
  RegisterClass<TGLStageRootObject>();
  RegisterClass<TGLImmaterialSceneObject>();
  RegisterClass<TGLStageObject>();
  RegisterClass<TGLCamera>();
  RegisterClass<TGLLightSource>();
  RegisterClass<TGLStage>();
  RegisterClass<TGLStageViewer>();
  RegisterBehaviourClasses();
  RegisterExtensionClasses();
}

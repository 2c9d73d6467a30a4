// The bases of the objects placed in scenes: TGLImmaterialSceneObject publishes the placement
// and tree properties; TGLStageObject, the base of every drawable object, adds its Material.
#pragma once

#include "scene/custom_scene_object.h"

class TGLImmaterialSceneObject : public TGLCustomSceneObject {
public:
  using TGLCustomSceneObject::TGLCustomSceneObject;
  void PublishProperties(TPropertyPublisher &publisher) override;
};

class TGLStageObject : public TGLImmaterialSceneObject {
public:
  using TGLImmaterialSceneObject::TGLImmaterialSceneObject;
  void PublishProperties(TPropertyPublisher &publisher) override;
};

/*
 * Publishes the properties of the two object bases. The immaterial one adds placement after the
 * inherited properties, then Hint; the stage object adds its Material.
 */
#include "scene/stage_object.h"

#include "components/properties.h"

void TGLImmaterialSceneObject::PublishProperties(TPropertyPublisher &publisher) {
  TGLCustomSceneObject::PublishProperties(publisher);
  PublishPlacement(publisher);
  publisher.Property("Hint", this, &TGLImmaterialSceneObject::Hint, &TGLImmaterialSceneObject::SetHint);
}

void TGLStageObject::PublishProperties(TPropertyPublisher &publisher) {
  TGLImmaterialSceneObject::PublishProperties(publisher);
  publisher.Object("Material", Material());
}

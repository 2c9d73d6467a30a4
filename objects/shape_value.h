// The rule every setter of a value that shapes an object's geometry follows: store a value
// that differs, then mark the node's structure changed so that its display list is rebuilt.
#pragma once

#include "scene/base_scene_object.h"

template <class T> void SetShapeValue(TGLBaseSceneObject &node, T &field, const T &value) {
  if (field == value)
    return;
  field = value;
  node.MarkStructureChanged();
}

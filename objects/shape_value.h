// The rule every setter of a value that shapes an object's geometry follows: store a value
// that differs, then mark the node's structure changed so that its display list is rebuilt.
#pragma once

#include "components/store_and_report.h"
#include "scene/base_scene_object.h"

template <class T> void SetShapeValue(TGLBaseSceneObject &node, T &field, const T &value) {
  StoreAndReport(field, value, [&node] { node.MarkStructureChanged(); });
}

/*
 * Registers the two drawing classes, TLines and TPolygon, with the class registry.
 */
#include "objects/drawing_classes.h"

#include "components/classregistry.h"
#include "objects/lines.h"
#include "objects/polygon.h"

void RegisterDrawingClasses() {
  RegisterClass<TLines>();
  RegisterClass<TPolygon>();
}

#include "objects/drawing_classes.h"

#include "objects/lines.h"
#include "objects/polygon.h"
#include "components/classregistry.h"

void RegisterDrawingClasses() {
  RegisterClass<TLines>();
  RegisterClass<TPolygon>();
}

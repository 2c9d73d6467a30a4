/*
 * Registers the two text classes directly and leaves the solid, primitive and drawing groups to
 * their own registration functions.
 */
#include "objects/object_classes.h"

#include "components/classregistry.h"
#include "objects/drawing_classes.h"
#include "objects/primitive_classes.h"
#include "objects/shaped_text.h"
#include "objects/solid_classes.h"
#include "objects/space_text.h"

void RegisterObjectClasses() {
  RegisterClass<TSpaceText>();
  RegisterClass<TGLShapedText>();
  RegisterSolidClasses();
  RegisterPrimitiveClasses();
  RegisterDrawingClasses();
}

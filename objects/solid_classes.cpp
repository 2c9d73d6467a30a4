#include "objects/solid_classes.h"

#include "objects/cube.h"
#include "objects/mesh.h"
#include "components/classregistry.h"

void RegisterSolidClasses() {
  RegisterClass<TCube>();
  RegisterClass<TMesh>();
}

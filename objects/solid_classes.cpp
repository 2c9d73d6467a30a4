/*
 * Registers the cube and mesh classes with the class registry.
 */
#include "objects/solid_classes.h"

#include "components/classregistry.h"
#include "objects/cube.h"
#include "objects/mesh.h"

void RegisterSolidClasses() {
  RegisterClass<TCube>();
  RegisterClass<TMesh>();
}

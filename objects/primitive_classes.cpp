/*
 * Registers the ready-made object classes with the class registry, one RegisterClass call per
 * type, so that each type can be created by its name.
 */
#include "objects/primitive_classes.h"

#include "components/classregistry.h"
#include "objects/arrow_line.h"
#include "objects/cylinders.h"
#include "objects/disk.h"
#include "objects/dodecahedron.h"
#include "objects/dummy_cube.h"
#include "objects/frustum.h"
#include "objects/plane.h"
#include "objects/sphere.h"
#include "objects/sprite.h"
#include "objects/teapot.h"
#include "objects/torus.h"

void RegisterPrimitiveClasses() {
  // Adding a primitive means including its header above and adding one RegisterClass line to this
  // list.
  RegisterClass<TSphere>();
  RegisterClass<TFrustrum>();
  RegisterClass<TCylinder>();
  RegisterClass<TCone>();
  RegisterClass<TTorus>();
  RegisterClass<TTeapot>();
  RegisterClass<TDodecahedron>();
  RegisterClass<TDisk>();
  RegisterClass<TPlane>();
  RegisterClass<TSprite>();
  RegisterClass<TDummyCube>();
  RegisterClass<TAnnulus>();
  RegisterClass<TArrowLine>();
}

/*
 * Registers the scene's classes first, then the scene object classes, then the material library's.
 */
#include "objects/engine_classes.h"

#include "materials/material_library_classes.h"
#include "objects/object_classes.h"
#include "scene/scene_classes.h"

void RegisterEngineClasses() {
  RegisterSceneClasses();
  RegisterObjectClasses();
  RegisterMaterialLibraryClasses();
}

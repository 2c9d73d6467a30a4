/*
 * Registers TGLMaterialLibrary so descriptions can create it by class name.
 */
#include "materials/material_library_classes.h"

#include "components/classregistry.h"
#include "materials/material_library.h"

void RegisterMaterialLibraryClasses() { RegisterClass<TGLMaterialLibrary>(); }

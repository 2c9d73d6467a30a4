#include "materials/material_library_classes.h"

#include "materials/material_library.h"
#include "components/classregistry.h"

void RegisterMaterialLibraryClasses() { RegisterClass<TGLMaterialLibrary>(); }

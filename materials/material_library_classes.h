// Makes the material library known by name, so that descriptions can hold one. Called once at
// program start.
#pragma once

void RegisterMaterialLibraryClasses();

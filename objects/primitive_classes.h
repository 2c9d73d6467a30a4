// Makes the ready-made objects (primitives and quadric solids) known by name, so that
// descriptions can create them. Called once at program start, after RegisterSceneClasses.
#pragma once

void RegisterPrimitiveClasses();

// Makes every class of the engine known by name: the scene's own, the scene objects and the
// material library, so that descriptions and streams can create any of them. Called once at
// program start.
#pragma once

void RegisterEngineClasses();

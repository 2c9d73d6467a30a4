// Makes the scene engine's classes known by name, so that descriptions can create them and
// streams can name their behaviours and effects. Called once at program start.
#pragma once

void RegisterSceneClasses();

// Makes the scene object classes known by name, so that descriptions can create them.
// Called once at program start, after the scene engine's own classes.
#pragma once

void RegisterObjectClasses();

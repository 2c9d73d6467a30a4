// Makes the node-based drawing classes (lines, polygon) known by name, so that descriptions
// can create them. Called once at program start, with the other class registrations.
#pragma once

void RegisterDrawingClasses();

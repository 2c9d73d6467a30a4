// Makes the solid scene objects (cube, mesh) known by name, so that descriptions can create
// them.
#pragma once

void RegisterSolidClasses();

// Makes the navigation classes known by name, so that descriptions can create them.
#pragma once

void RegisterNavigationClasses();

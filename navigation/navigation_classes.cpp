/*
 * Adds TGLNavigator to the class registry so descriptions can name it.
 */
#include "navigation/navigation_classes.h"

#include "components/classregistry.h"
#include "navigation/navigator.h"

void RegisterNavigationClasses() { RegisterClass<TGLNavigator>(); }

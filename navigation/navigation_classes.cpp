#include "navigation/navigation_classes.h"

#include "navigation/navigator.h"
#include "components/classregistry.h"

void RegisterNavigationClasses() { RegisterClass<TGLNavigator>(); }

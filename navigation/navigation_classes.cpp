#include "navigation/navigation_classes.h"

#include "navigation/navigator.h"
#include "platform/classregistry.h"

void RegisterNavigationClasses() { RegisterClass<TGLNavigator>(); }

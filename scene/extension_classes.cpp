/*
 * Registers the proxy node class first, then the direct-drawing node class.
 */
#include "scene/extension_classes.h"

#include "components/classregistry.h"
#include "scene/direct_opengl.h"
#include "scene/proxy_object.h"

void RegisterExtensionClasses() {
  RegisterClass<TGLProxyObject>();
  RegisterClass<TDirectOpenGL>();
}

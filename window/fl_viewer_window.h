// The window layer's maker of viewer windows: a child window of the owning form's client area
// (or a window of its own without a form). The application object installs it.
#pragma once

#include "platform/viewer_window.h"

std::unique_ptr<TViewerWindow> MakeFlViewerWindow(TViewerWindowClient &client, TComponent *owner);

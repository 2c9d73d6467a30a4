// What a form asks of the window manager: whether one that follows the desktop conventions
// runs, and the maximized state of a shown window. Internal to the window layer.
#pragma once

class Fl_Window;

bool WindowManagerRuns();

// Sets or clears the maximized state of a shown window. A window manager is asked with a
// client message, and keeps the restored bounds for un-maximizing; without one the window
// carries the state itself, the caller having sized it.
void SetMaximizedState(Fl_Window &window, bool maximized, bool managed);

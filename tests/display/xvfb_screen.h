// What the screen tests ask of the X server directly, kept apart from the test code because
// Xlib's macros clash with ordinary names.
#pragma once

#include <utility>

// The root window's width and height as the server has them now, through a connection of
// its own; {0, 0} without a display.
std::pair<int, int> ScreenSize();

// Gives the server's one RandR output 800x600 at two refresh rates and 1024x768 (Xvfb takes
// no mode larger than the screen it was started with). False when it has no single output.
bool AddExtraModes();

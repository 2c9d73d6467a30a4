/*
 * Each call opens a connection of its own to the default display, asks the server for the root
 * window's size or adds RandR modes, and closes the connection before it returns. AddExtraModes
 * calls XSync before closing, so the server has made the new modes before the call returns.
 */
#include "tests/display/xvfb_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

std::pair<int, int> ScreenSize() {
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    return {0, 0};
  XWindowAttributes root{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  XCloseDisplay(display);
  return {root.width, root.height};
}

bool AddExtraModes() {
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  const Window root = DefaultRootWindow(display);
  XRRScreenResources *resources = XRRGetScreenResources(display, root);
  // A null resources pointer counts as no single output, so the loop breaks on its first pass and
  // nothing is added.
  const bool oneOutput = resources && resources->noutput == 1;
  struct Extra {
    const char *name;
    unsigned width, height, rate;
  };
  for (const Extra &e :
       {Extra{"800x600_60", 800, 600, 60}, Extra{"800x600_75", 800, 600, 75}, Extra{"1024x768_60", 1024, 768, 60}}) {
    if (!oneOutput)
      break;
    XRRModeInfo mode{};
    mode.width = e.width;
    mode.height = e.height;
    mode.hTotal = e.width;
    mode.vTotal = e.height;
    // The totals equal the visible size, so the dot clock is width x height x rate, e.g. 800 x 600
    // x 60 = 28,800,000, which gives the named refresh.
    mode.dotClock = static_cast<unsigned long>(e.width) * e.height * e.rate;
    mode.name = const_cast<char *>(e.name);
    mode.nameLength = static_cast<unsigned>(std::strlen(e.name));
    XRRAddOutputMode(display, resources->outputs[0], XRRCreateMode(display, root, &mode));
  }
  if (resources)
    XRRFreeScreenResources(resources);
  XSync(display, False);
  XCloseDisplay(display);
  return oneOutput;
}

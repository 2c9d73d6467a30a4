/*
 * Speaks to the X server on the toolkit's display: it looks for the conventions' supporting-window
 * property on the root window, and sets a window's maximized state either by asking the window
 * manager or by writing the state on the window itself.
 */
#include "window/window_manager.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

Atom InternAtom(const char *name) { return XInternAtom(fl_display, name, False); }

} // namespace

// A window manager that follows the desktop conventions announces itself on the root window.
bool WindowManagerRuns() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  // One window-sized item is read; a missing property or one of another type counts as no manager.
  const int status =
      XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), InternAtom("_NET_SUPPORTING_WM_CHECK"), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data)
    XFree(data);
  return found;
}

void SetMaximizedState(Fl_Window &window, bool maximized, bool managed) {
  const Window xid = fl_xid(&window);
  const Atom wmState = InternAtom("_NET_WM_STATE");
  Atom states[] = {InternAtom("_NET_WM_STATE_MAXIMIZED_VERT"), InternAtom("_NET_WM_STATE_MAXIMIZED_HORZ")};
  if (managed) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = wmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximized ? 1 : 0; // add or remove
    event.xclient.data.l[1] = static_cast<long>(states[0]);
    event.xclient.data.l[2] = static_cast<long>(states[1]);
    event.xclient.data.l[3] = 1; // asked for by an application
    // Sent to the root window, where the window manager takes the request.
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  } else if (maximized) {
    XChangeProperty(fl_display, xid, wmState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(states),
                    2);
  } else {
    // Deleting the property also drops any other state it held.
    XDeleteProperty(fl_display, xid, wmState);
  }
  // Sends the buffered request now rather than with the next batch.
  XFlush(fl_display);
}

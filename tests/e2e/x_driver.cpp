// What the end-to-end tests ask of the X server beyond xdotool and xprop:
//   x_driver close WINDOW   asks WINDOW to close, as a window manager's close button does
//                           (WM_DELETE_WINDOW); xdotool's windowclose destroys it instead.
//   x_driver clipboard      prints the CLIPBOARD selection as UTF-8.
//   x_driver pixel WINDOW X Y
//                           prints the colour shown at X, Y of WINDOW as "R G B".
// Exits 0 on success, 2 when nobody holds the clipboard, 1 with a message on stderr otherwise.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const char *message) {
  std::fprintf(stderr, "x_driver: %s\n", message);
  return 1;
}

int Close(Display *display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event))
    return Fail("cannot send the close request");
  XSync(display, False);
  return 0;
}

int PrintClipboard(Display *display) {
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom target = XInternAtom(display, "X_DRIVER_CLIPBOARD", False);
  if (XGetSelectionOwner(display, clipboard) == None)
    return 2;
  const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, clipboard, utf8, target, requestor, CurrentTime);
  // The owner answers with SelectionNotify; the test's own time limit bounds the wait.
  XEvent event;
  do
    XNextEvent(display, &event);
  while (event.type != SelectionNotify || event.xselection.requestor != requestor);
  if (event.xselection.property == None)
    return Fail("the clipboard owner refused UTF8_STRING");
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, requestor, target, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return Fail("cannot read the converted selection");
  std::fwrite(data, 1, count, stdout);
  XFree(data);
  return 0;
}

int PrintPixel(Display *display, Window window, int x, int y) {
  XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return Fail("cannot read the pixel");
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XColor color{};
  color.pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  XQueryColor(display, attributes.colormap, &color);
  std::printf("%d %d %d\n", color.red >> 8, color.green >> 8, color.blue >> 8);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    return Fail("usage: x_driver close WINDOW | clipboard | pixel WINDOW X Y");
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    return Fail("cannot open the display");
  int result;
  if (std::strcmp(argv[1], "close") == 0 && argc == 3)
    result = Close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  else if (std::strcmp(argv[1], "clipboard") == 0)
    result = PrintClipboard(display);
  else if (std::strcmp(argv[1], "pixel") == 0 && argc == 5)
    result = PrintPixel(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                        std::atoi(argv[4]));
  else
    result = Fail("unknown command");
  XCloseDisplay(display);
  return result;
}

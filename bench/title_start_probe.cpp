// One run of the title program on the current X display: the time from starting the process to
// its first frame on screen, and the peak resident memory of the whole run.
//
//   title_start_probe PROGRAM [ARG...]
//
// The probe connects to the display first, then starts the program (in the probe's own folder,
// so that it finds files/1.bmp there) and polls the server every millisecond: the first frame is
// on screen once the viewer (the one child window of the window named "Form1") shows the clear
// colour black at the left, middle and right of its top row, and something other than black at
// the same places of its bottom row, where the floor is. Before its first frame the viewer
// shows the main window's grey or the server's black root (Xvfb -br), so the test cannot pass
// early. Then it waits for the program to end on its
// own and reads the run's peak resident set from wait4.
//
// Prints one line: first_frame_ms=... run_s=... peak_rss_kib=... exit=...
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Windows come and go while the program starts; a request about one that went is no failure.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

bool IsNamed(Display *display, Window window, const char *name) {
  char *windowName = nullptr;
  if (XFetchName(display, window, &windowName) == 0 || !windowName)
    return false;
  const bool same = std::strcmp(windowName, name) == 0;
  XFree(windowName);
  return same;
}

// The children of window, bottom first; empty when it has none or has gone.
template <class Visit> void ForEachChild(Display *display, Window window, Visit &&visit) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
    return;
  for (unsigned i = 0; i < count; ++i)
    if (visit(children[i]))
      break;
  if (children)
    XFree(children);
}

std::optional<Window> FindViewer(Display *display) {
  std::optional<Window> viewer;
  ForEachChild(display, DefaultRootWindow(display), [&](Window top) {
    if (!IsNamed(display, top, "Form1"))
      return false;
    ForEachChild(display, top, [&](Window child) {
      viewer = child;
      return true;
    });
    return true;
  });
  return viewer;
}

std::optional<unsigned long> Pixel(Display *display, Window window, int x, int y) {
  XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

bool ShowsFirstFrame(Display *display, Window viewer) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, viewer, &attributes) == 0 || attributes.map_state != IsViewable ||
      attributes.width < 2 || attributes.height < 2)
    return false;
  for (const int x : {0, attributes.width / 2, attributes.width - 1}) {
    const auto top = Pixel(display, viewer, x, 0);
    const auto bottom = Pixel(display, viewer, x, attributes.height - 1);
    if (!top || !bottom || *top != 0 || *bottom == 0)
      return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: title_start_probe PROGRAM [ARG...]\n");
    return 2;
  }
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "title_start_probe: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("title_start_probe: fork");
    return 2;
  }
  if (child == 0) {
    execv(argv[1], argv + 1);
    std::perror("title_start_probe: exec");
    _exit(127);
  }

  std::optional<double> firstFrameMs;
  int status = 0;
  rusage usage{};
  for (;;) {
    if (wait4(child, &status, WNOHANG, &usage) == child)
      break;
    if (!firstFrameMs) {
      const std::optional<Window> viewer = FindViewer(display);
      if (viewer && ShowsFirstFrame(display, *viewer))
        firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (wait4(child, &status, 0, &usage) == child) {
      break;
    }
  }
  const double runSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  XCloseDisplay(display);

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!firstFrameMs) {
    std::fprintf(stderr, "title_start_probe: the program ended (code %d) before a frame was seen\n", code);
    return 1;
  }
  std::printf("first_frame_ms=%.1f run_s=%.2f peak_rss_kib=%ld exit=%d\n", *firstFrameMs, runSeconds, usage.ru_maxrss,
              code);
  return code == 0 ? 0 : 1;
}

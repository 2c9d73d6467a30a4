#!/usr/bin/env python3
"""End-to-end checks of the titlefly program in a real X server.

Usage: program_test.py CHECK TITLEFLY X_DRIVER [ARG]
The window checks run under xvfb-run (without a window manager); each starts the program,
drives it with xdotool as a user would and reads back what the X server shows.
"""
import os
import signal
import subprocess
import sys
import tempfile

from x_checks import LIMIT, Failure, check, run, visible_windows, wait_for

ABOUT_TEXT = "ЦАВ ОРЦИМЕЛАН , 2026"


def geometry(*target):
    info = run("xwininfo", *target).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def window_geometry(window):
    return geometry("-id", str(window))


def window_property(window, name):
    return run("xprop", "-id", str(window), name).stdout.strip()


def work_area():
    """The desktop's work area: _NET_WORKAREA when a desktop publishes it, else the screen."""
    area = run("xprop", "-root", "-notype", "_NET_WORKAREA").stdout
    if "=" in area:
        return tuple(int(v) for v in area.split("=")[1].split(",")[:4])
    return geometry("-root")


class Program:
    """The program under test; it must have ended by the end of the block."""

    def __init__(self, path, x_driver, cwd=None, env=None):
        self.path = path
        self.x_driver = x_driver
        self.cwd = cwd
        self.env = env

    def __enter__(self):
        # A file, not a pipe: a long sanitizer report must not block the program at exit.
        self.stderr = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([self.path], stdout=subprocess.DEVNULL, stderr=self.stderr, cwd=self.cwd,
                                        env=self.env)
        try:
            self.window = wait_for("the main window", lambda: visible_windows("^Form1$"), self.process)[0]
        except BaseException as error:
            self.__exit__(type(error), error, None)
            raise
        return self

    def __exit__(self, kind, error, trace):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
            if kind is None:
                raise Failure("the program was still running at the end of the check")
        if kind is not None:
            sys.stderr.write(self.error_output())
        self.stderr.close()

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def close(self):
        result = run(self.x_driver, "close", str(self.window))
        check(result.returncode == 0, result.stderr)

    def wait_for_exit(self):
        try:
            self.process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")
        check(self.process.returncode == 0, f"exit code {self.process.returncode}")


def check_window(titlefly, x_driver):
    with Program(titlefly, x_driver) as program:
        expected = work_area()
        check(window_geometry(program.window) == expected,
              f"window at {window_geometry(program.window)}, work area {expected}")
        check(window_property(program.window, "WM_NAME") == 'WM_NAME(STRING) = "Form1"',
              window_property(program.window, "WM_NAME"))
        # The state follows the mapping (a window manager sets it when it gets to it).
        maximized = lambda: all(s in window_property(program.window, "_NET_WM_STATE")
                                for s in ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"))
        wait_for("the maximized state", maximized, program.process)
        # The viewer clears to black (the start-up adjustments set it), and the sky at the top of
        # the client area stays clear whatever the camera does.
        _, _, width, height = expected
        top = [x_driver, "pixel", str(program.window), str(width // 2), str(MENU_BAR_HEIGHT + 2)]
        wait_for(f"the top of the client area in the clear colour {CLEAR}",
                 lambda: run(*top).stdout.split() == CLEAR, program.process)
        program.close()
        program.wait_for_exit()


MENU_BAR_HEIGHT = 25
# The viewer's clear colour once the program has started: black.
CLEAR = ["0", "0", "0"]


def child_windows(window):
    """The direct child windows of window as (id, x, y, width, height), x and y relative to it."""
    children = []
    for line in run("xwininfo", "-children", "-id", str(window)).stdout.splitlines():
        line = line.strip()
        if not line.startswith("0x"):
            continue
        # 0x400007 (has no name): ()  783x513+0+25  +0+25
        size, relative = line.split()[-2:]
        width, _, rest = size.partition("x")
        height, x, y = rest.replace("+", " +").replace("-", " -").split()
        children.append((int(line.split()[0], 16), int(x), int(y), int(width), int(height)))
    return children


def viewer_window(program):
    """The viewer, the one child window of the main window, when it is mapped; else None."""
    children = child_windows(program.window)
    check(len(children) <= 1, f"children of the main window: {children}")
    if children and "IsViewable" in run("xwininfo", "-id", str(children[0][0])).stdout:
        return children[0]
    return None


def pixel(x_driver, window, x, y):
    return run(x_driver, "pixel", str(window), str(x), str(y)).stdout.split()


def check_viewer_fills_client_area(program, x_driver):
    """The viewer covers the main window below the menu bar and shows the clear colour along
    its top edge, where the sky is."""
    _, _, width, height = window_geometry(program.window)
    expected = (0, MENU_BAR_HEIGHT, width, height - MENU_BAR_HEIGHT)
    viewer = wait_for(f"the viewer mapped at {expected}", lambda: viewer_window(program), program.process)
    wait_for(f"the viewer at {expected}, not {viewer[1:]}",
             lambda: (viewer_window(program) or (0,))[1:] == expected, program.process)
    viewer = viewer[0]
    _, _, vw, vh = expected
    for x, y in ((0, 0), (vw // 2, 0), (vw - 1, 0)):
        wait_for(f"the viewer's clear colour {CLEAR} at {x}, {y}",
                 lambda: pixel(x_driver, viewer, x, y) == CLEAR, program.process)


def check_viewer(titlefly, x_driver):
    with Program(titlefly, x_driver) as program:
        check_viewer_fills_client_area(program, x_driver)
        # Smaller, then larger than the first size: the viewer and its picture follow.
        for width, height in ((640, 480), (1000, 900)):
            result = run("xdotool", "windowsize", str(program.window), str(width), str(height))
            check(result.returncode == 0, result.stderr)
            wait_for(f"the main window at {width} x {height}",
                     lambda: window_geometry(program.window)[2:] == (width, height), program.process)
            check_viewer_fills_client_area(program, x_driver)
        program.close()
        program.wait_for_exit()


def check_keys(titlefly, x_driver):
    """Keys the program does not use leave its window and its viewer as they are."""
    with Program(titlefly, x_driver) as program:
        check_viewer_fills_client_area(program, x_driver)
        point_at(program.window)
        key("Escape", "Return", "space", "q", "Escape")
        # The program handles its keys in order: once the About box that the next key opens is
        # up, the keys before it have been handled.
        key("alt+a")
        box = wait_for("the About message", lambda: visible_windows("^titlefly$"), program.process)[0]
        check(program.window in visible_windows("^Form1$"), "the main window closed")
        point_at(box)
        key("Escape")
        wait_for("the message to close", lambda: not visible_windows("^titlefly$"), program.process)
        check_viewer_fills_client_area(program, x_driver)
        program.close()
        program.wait_for_exit()


def key(*keys):
    result = run("xdotool", "key", *keys)
    check(result.returncode == 0, result.stderr)


def point_at(window):
    """Moves the pointer into the middle of a window; with no window manager the keyboard
    follows the pointer."""
    _, _, width, height = window_geometry(window)
    result = run("xdotool", "mousemove", "--window", str(window), str(width // 2), str(height // 2))
    check(result.returncode == 0, result.stderr)


def open_about(program, how):
    if how == "click":
        # The first entry of the menu bar, at its left end.
        run("xdotool", "mousemove", "--window", str(program.window), "25", "12", "click", "1")
    else:
        point_at(program.window)
        key("alt+a")
    box = wait_for("the About message", lambda: visible_windows("^titlefly$"), program.process)[0]
    transient = window_property(box, "WM_TRANSIENT_FOR")
    check(transient.endswith(hex(program.window)), f"message box belongs to {transient}")
    return box


def clipboard(x_driver):
    """The clipboard's text, or None while nobody holds the clipboard."""
    result = run(x_driver, "clipboard")
    if result.returncode == 2:
        return None
    check(result.returncode == 0, result.stderr)
    return result.stdout


def check_about(titlefly, x_driver, how):
    with Program(titlefly, x_driver) as program:
        box = open_about(program, how)
        point_at(box)
        key("ctrl+c")
        # xdotool returns once the keys are sent; the copy happens when the program reads them.
        shown = wait_for("the copied message", lambda: clipboard(x_driver), program.process)
        check(shown == ABOUT_TEXT, f"message text {shown!r}")

        key("Return")
        wait_for("the message to close", lambda: not visible_windows("^titlefly$"), program.process)
        # Back in the window: it answers the menu again.
        box = open_about(program, how)
        point_at(box)
        key("Escape")
        wait_for("the message to close", lambda: not visible_windows("^titlefly$"), program.process)

        program.close()
        program.wait_for_exit()


def check_plays(titlefly, x_driver):
    """Left alone, the program plays the whole animation and ends by itself."""
    with Program(titlefly, x_driver) as program:
        program.wait_for_exit()


def check_no_floor_picture(titlefly, x_driver):
    """Started where files/1.bmp is missing, the program says so over its window and still plays
    to the end."""
    with tempfile.TemporaryDirectory() as empty:
        with Program(titlefly, x_driver, cwd=empty) as program:
            box = wait_for("the error box", lambda: visible_windows("^titlefly$"), program.process)[0]
            point_at(box)
            key("ctrl+c")
            shown = wait_for("the copied message", lambda: clipboard(x_driver), program.process)
            check(shown.startswith("Could not open file: files\\1.bmp (GLTexture, line "), f"message {shown!r}")
            key("Return")
            program.wait_for_exit()


def check_signal(titlefly, x_driver):
    # A termination signal ends the loop like a close, and the status says which signal it was.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with Program(titlefly, x_driver) as program:
            program.process.send_signal(number)
            try:
                program.process.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                raise Failure(f"the program did not end after {number.name}")
            check(program.process.returncode == 128 + number,
                  f"{number.name}: exit code {program.process.returncode}, {program.error_output()}")


def check_ended_from_outside(titlefly, x_driver):
    """Another client destroys the window, or the X server drops the program's connection: the
    program ends with one line and exit code 1, not through Xlib's default handler or an abort."""
    cases = [
        ("windowclose", "titlefly: the window was destroyed by another program ("),
        ("windowkill", "titlefly: the connection to the X display was lost\n"),
    ]
    for command, expected in cases:
        with Program(titlefly, x_driver) as program:
            # Once the viewer's window is up: a connection lost while Mesa's GLX library waits for
            # its first answers (choosing the viewer's visual) ends inside Mesa.
            wait_for("the viewer mapped", lambda: viewer_window(program), program.process)
            run("xdotool", command, str(program.window))
            try:
                program.process.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                raise Failure(f"{command}: the program did not end")
            errors = program.error_output()
            check(program.process.returncode == 1, f"{command}: exit code {program.process.returncode}, {errors!r}")
            check(errors.startswith(expected) and errors.count("\n") == 1, f"{command}: stderr {errors!r}")


def check_broken_opengl(titlefly, x_driver):
    """With a libGL that cannot be loaded, the plain window opens and one line says why."""
    with tempfile.TemporaryDirectory() as libraries:
        broken = os.path.join(libraries, "libGL.so.1")
        with open(broken, "w") as library:
            library.write("not a library\n")
        env = dict(os.environ, LD_LIBRARY_PATH=libraries)
        with Program(titlefly, x_driver, env=env) as program:
            program.close()
            program.wait_for_exit()
            errors = program.error_output()
            check(errors == f"titlefly: no OpenGL, the viewer stays a plain window: {broken}: file too short\n",
                  f"stderr {errors!r}")


def check_no_display(titlefly, x_driver):
    cases = [
        ({"DISPLAY": ":9999"}, "titlefly: cannot open display ':9999'\n"),
        ({}, "titlefly: cannot open display (DISPLAY is not set)\n"),
    ]
    for extra, expected in cases:
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(extra)
        result = run(titlefly, env=env)
        check(result.returncode != 0, f"{extra}: exit code 0")
        check(result.stderr == expected, f"{extra}: stderr {result.stderr!r}")


def check_links(titlefly, x_driver):
    dynamic = run("readelf", "-d", titlefly).stdout
    needed = [line.split("[")[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
    check(needed, "readelf found no needed libraries")
    gl = [lib for lib in needed if lib.startswith(("libGL", "libOpenGL", "libEGL", "libGLX", "libfltk_gl"))]
    check(not gl, f"links {gl}")


CHECKS = {
    "window": check_window,
    "about": check_about,
    "plays": check_plays,
    "no_floor_picture": check_no_floor_picture,
    "signal": check_signal,
    "viewer": check_viewer,
    "keys": check_keys,
    "no_display": check_no_display,
    "ended_from_outside": check_ended_from_outside,
    "broken_opengl": check_broken_opengl,
    "links": check_links,
}


def main():
    name, titlefly, x_driver, *extra = sys.argv[1:]
    try:
        CHECKS[name](titlefly, x_driver, *extra)
    except Failure as failure:
        print(f"FAILED {name} {' '.join(extra)}: {failure}", file=sys.stderr)
        return 1
    print(f"passed {name} {' '.join(extra)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

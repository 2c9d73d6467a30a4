#!/usr/bin/env python3
"""End-to-end checks of titlefly playing a title file.

Usage: title_program_test.py CHECK TITLEFLY X_DRIVER
  watch    --watch picks up a save, survives a broken one and goes on with the last good title
  refuse   bad command lines and bad titles end with code 2 and a clear message, before any window
"""
import os
import subprocess
import sys
import tempfile
import time

LIMIT = 60.0
POLL = 0.02


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=LIMIT, **kwargs)


def wait_for(what, probe, process=None):
    deadline = time.monotonic() + LIMIT
    while True:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure(f"the program ended (code {process.returncode}) while waiting for {what}")
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting for {what}")
        time.sleep(POLL)


# A bar of the field's colour filling the middle of the picture.
def bar_title(colour_hex, broken=False):
    return f"""object Title: TTitleRoot
  Camera = Camera1
  object Stage: TGLStage
    object Camera1: TGLCamera
      FocalLength = 254
      Position.Z = 10
    end
    object Bar: TCube
      CubeSize = {{0000004100000040CDCCCC3D}}
      Material.FrontProperties.Ambient.Color = {{0000000000000000000000000000803F}}
      Material.FrontProperties.Diffuse.Color = {{0000000000000000000000000000803F}}
      Material.FrontProperties.Emission.Color = ${{colour}}
    end
  end
end
animation
  field colour colour {colour_hex}
  track Bar.Position.Y
    key 0 0
    key 1 0 {'bouncy' if broken else 'linear'}
  end
end
"""


def save(path, text):
    # As editors do: a new file put in place of the old one.
    with open(path + ".new", "w") as file:
        file.write(text)
    os.replace(path + ".new", path)


def windows(pattern):
    result = run("xdotool", "search", "--onlyvisible", "--name", pattern)
    return [int(w) for w in result.stdout.split()]


def first_child(window):
    for line in run("xwininfo", "-children", "-id", str(window)).stdout.splitlines():
        line = line.strip()
        if line.startswith("0x"):
            return int(line.split()[0], 16)
    return None


def window_name(window):
    return run("xprop", "-id", str(window), "WM_NAME").stdout.strip()


def check_watch(titlefly, x_driver):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bar.title")
        save(path, bar_title("#FFFFFF"))
        errors = tempfile.TemporaryFile(mode="w+")
        process = subprocess.Popen([titlefly, path, "--watch"], stdout=subprocess.DEVNULL, stderr=errors)

        def error_output():
            errors.seek(0)
            return errors.read()

        try:
            window = wait_for("the title's window", lambda: windows("^titlefly - "), process)[0]
            wait_for("the viewer", lambda: first_child(window), process)
            # A new title makes the viewer's window anew: it is looked up at every reading.
            middle = lambda: run(x_driver, "pixel", str(first_child(window)), "480", "270").stdout.split()
            wait_for("the white bar", lambda: middle() == ["255", "255", "255"], process)

            save(path, bar_title("#FF0000"))
            wait_for("the red bar of the save", lambda: middle() == ["255", "0", "0"], process)
            wait_for("word of the save read again", lambda: "read '" in error_output(), process)

            save(path, bar_title("#00FF00", broken=True))
            wait_for("the error of the broken save on standard error",
                     lambda: f"{path}:20:13: " in error_output(), process)
            wait_for("the error in the window's caption", lambda: f"bar.title:20:13" in window_name(window), process)
            check(process.poll() is None, "the program ended on a broken save")
            check(middle() == ["255", "0", "0"], f"the last good title is not shown: {middle()}")

            save(path, bar_title("#00FF00"))
            wait_for("the green bar of the mended save", lambda: middle() == ["0", "255", "0"], process)
            wait_for("the caption without the error", lambda: "20:13" not in window_name(window), process)

            result = run(x_driver, "close", str(window))
            check(result.returncode == 0, result.stderr)
            process.wait(timeout=LIMIT)
            check(process.returncode == 0, f"exit code {process.returncode}")
        except BaseException:
            if process.poll() is None:
                process.kill()
                process.wait()
            sys.stderr.write(error_output())
            raise


def check_refuse(titlefly, x_driver):
    with tempfile.TemporaryDirectory() as folder:
        good = os.path.join(folder, "good.title")
        save(good, bar_title("#FFFFFF"))
        bad = os.path.join(folder, "bad.title")
        save(bad, bar_title("#FFFFFF", broken=True))
        cases = [
            ([os.path.join(folder, "none.title")], "none.title"),
            ([bad], f"{bad}:20:13: "),
            ([good, "--set", "size=3"], "--set size: the title declares no field 'size'; it declares colour"),
            ([good, "--set", "colour=red"], "--set colour=red: expected a colour"),
            ([good, "--set", "colour"], "--set colour: expected NAME=VALUE"),
            ([good, "--set", "colour=\u4e2d"], "'\u4e2d' is not a character of Windows-1251"),
            ([good, "--set"], "--set needs a value"),
            (["--watch"], "--watch needs a FILE.title"),
            ([good, good], "one title file only"),
            ([good, "--loop"], "unknown argument --loop"),
        ]
        for arguments, message in cases:
            result = run(titlefly, *arguments)
            check(result.returncode == 2, f"{arguments}: exit code {result.returncode}, {result.stderr!r}")
            check(message in result.stderr, f"{arguments}: {result.stderr!r} lacks {message!r}")
            check(not windows("^titlefly"), f"{arguments}: a window opened")


CHECKS = {"watch": check_watch, "refuse": check_refuse}


def main():
    name, titlefly, x_driver = sys.argv[1:]
    try:
        CHECKS[name](titlefly, x_driver)
    except Failure as failure:
        print(f"FAILED {name}: {failure}", file=sys.stderr)
        return 1
    print(f"passed {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

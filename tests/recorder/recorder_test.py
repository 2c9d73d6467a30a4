#!/usr/bin/env python3
"""titlefly-record as a user runs it: the frames and ticks.csv of a whole run, the same bytes
from a second run, the progress on standard error, refusals, a missing floor picture. Usage:
recorder_test.py RECORDER FILES_FOLDER, where FILES_FOLDER holds files/1.bmp."""
import csv
import os
import subprocess
import sys
import tempfile


def fail(message):
    print(f"FAILED {message}")
    sys.exit(1)


def main():
    recorder, with_files = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([recorder, out, "--size", "64x36", "--every", "100"], cwd=with_files,
                             capture_output=True, text=True, timeout=600)
        if run.returncode != 0:
            fail(f"exit code {run.returncode}: {run.stderr}")
        frames = sorted(name for name in os.listdir(out) if name.endswith(".png"))
        if frames != ["frame-0100.png", "frame-0200.png", "frame-0300.png"]:
            fail(f"frames {frames}")
        with open(os.path.join(out, "ticks.csv"), newline="") as ticks:
            rows = list(csv.DictReader(ticks))
        if len(rows) != 308 or rows[-1]["counter"] != "250" or rows[-1]["timer"] != "Timer6":
            fail(f"{len(rows)} rows, last {rows[-1] if rows else None}")
        if rows[57]["mesh_visible"] != "1" or rows[56]["mesh_visible"] != "0":
            fail("the mesh shows on the 58th tick")
        if "100 %: 3/3 frames" not in run.stderr:
            fail(f"progress {run.stderr!r}")
        # A recording is a property of the project: the same ticks give the same bytes.
        with tempfile.TemporaryDirectory() as again:
            rerun = subprocess.run([recorder, again, "--size", "64x36", "--every", "100"], cwd=with_files,
                                   capture_output=True, text=True, timeout=600)
            if rerun.returncode != 0:
                fail(f"second run: exit code {rerun.returncode}: {rerun.stderr}")
            if sorted(os.listdir(again)) != sorted(os.listdir(out)):
                fail(f"second run wrote {sorted(os.listdir(again))}")
            for name in frames + ["ticks.csv"]:
                with open(os.path.join(out, name), "rb") as first, open(os.path.join(again, name), "rb") as second:
                    if first.read() != second.read():
                        fail(f"{name} differs between two recordings")

    with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as empty:
        run = subprocess.run([recorder, out, "--size", "32x18", "--every", "308"], cwd=empty,
                             capture_output=True, text=True, timeout=600)
        if run.returncode != 0 or "Could not open file: files\\1.bmp" not in run.stderr:
            fail(f"missing picture: code {run.returncode}, {run.stderr!r}")

    # Refusals: one line naming the cause, exit code 2, before any work (no folder is made for
    # a refused size). Every name is inside this run's own folder but for the system's.
    with tempfile.TemporaryDirectory() as own:
        long_name = os.path.join(own, "a" * 300, "frames")
        big = os.path.join(own, "big")
        refusals = [
            (["/proc/titlefly-record-test"],
             "cannot write to folder '/proc/titlefly-record-test': No such file or directory"),
            (["/etc/passwd/frames"], "cannot write to folder '/etc/passwd/frames': Not a directory"),
            (["x", "--size", "0x5"], "invalid width: '0' (1 to 16384)"),
            ([big, "--size", "16384x16384"],
             "size 16384x16384 with 4 samples needs 16384 MB of frame buffers, past the limit of 1536 MB"),
            ([big, "--size", "8000x8000", "--samples", "1"],
             "size 8000x8000 needs 1953 MB of frame buffers, past the limit of 1536 MB"),
        ]
        for arguments, message in refusals:
            run = subprocess.run([recorder, *arguments], capture_output=True, text=True, timeout=60)
            if run.returncode != 2 or run.stderr != f"titlefly-record: {message}\n":
                fail(f"{arguments}: code {run.returncode}, {run.stderr!r}")
        if os.path.exists(big):
            fail("a refused size made its folder")
        # A long name is shortened in the middle: its start and its end stay.
        run = subprocess.run([recorder, long_name], capture_output=True, text=True, timeout=60)
        line = run.stderr
        if (run.returncode != 2 or line.count("\n") != 1 or len(line) > 140 or "..." not in line
                or f"'{own[:10]}" not in line or not line.endswith("aaa/frames': File name too long\n")):
            fail(f"long name: code {run.returncode}, {line!r}")
        # A refused --every takes back the folder it made.
        made = os.path.join(own, "made", "frames")
        run = subprocess.run([recorder, made, "--every", "309"], cwd=with_files, capture_output=True, text=True,
                             timeout=60)
        if run.returncode != 2 or run.stderr != ("titlefly-record: --every 309 keeps no picture: "
                                                 "the animation has 308 ticks\n"):
            fail(f"--every 309: code {run.returncode}, {run.stderr!r}")
        if os.path.exists(os.path.join(own, "made")):
            fail("a refused --every left its folder")
    print("ok")


main()

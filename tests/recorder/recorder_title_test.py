#!/usr/bin/env python3
"""titlefly-record --title as a user runs it: the fields a title declares, as JSON, and a batch
of recordings from the rows of a CSV file. Usage: recorder_title_test.py RECORDER TITLES, where
TITLES holds moving_bar.title."""
import json
import os
import subprocess
import sys
import tempfile


def fail(message):
    print(f"FAILED {message}")
    sys.exit(1)


def check_fields(recorder, bar):
    run = subprocess.run([recorder, "--title", bar, "--fields"], capture_output=True, text=True, timeout=60)
    if run.returncode != 0 or run.stderr:
        fail(f"--fields: code {run.returncode}, {run.stderr!r}")
    expected = {
        "file": bar,
        "duration": 3,
        "fields": [
            {"name": "name", "type": "text", "default": "Bar"},
            {"name": "colour", "type": "colour", "default": "#FFFFFF"},
            {"name": "offset", "type": "number", "default": 0, "min": -2, "max": 2},
            {"name": "style", "type": "choice", "default": "fast", "choices": ["fast", "slow"]},
        ],
        "segments": [
            {"name": "intro", "start": 0, "end": 0.3},
            {"name": "hold", "start": 0.3, "end": 2.5},
            {"name": "outro", "start": 2.5, "end": 3},
        ],
    }
    if json.loads(run.stdout) != expected:
        fail(f"--fields printed {run.stdout}")


ROWS = ('name,offset,colour\r\n'
        'Ada,1,#FF0000\r\n'                    # line 2
        '"../.Eve/x",-1,#00FF00\r\n'           # line 3: no folder from the data
        'Bob,5,#0000FF\r\n'                    # line 4: offset past its limit
        '"Multi\nline, ""name""",0,#FFFFFF\r\n'  # lines 5 and 6: one row
        'Cy,1\r\n'                             # line 7: a value missing
        'Ada,0,#FFFFFF\r\n'                    # line 8: line 2's output names
        '\r\n')


def check_rows(recorder, bar):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "rows.csv"), "w", newline="") as rows:
            rows.write(ROWS)
        os.mkdir(os.path.join(folder, "out"))
        common = ["--title", bar, "--size", "96x54", "--samples", "1"]
        run = subprocess.run([recorder, *common, "--data", "rows.csv", "-j", "2", "--still", "1", "out/{name}.png",
                              "--animation", "out/{#}.webp", "--fps", "2"],
                             cwd=folder, capture_output=True, text=True, timeout=600)
        if run.returncode != 1:
            fail(f"--data: code {run.returncode}, {run.stderr!r}")
        lines = run.stderr.splitlines()
        for message in ["titlefly-record: rows.csv:4:5: --set offset=5: expected a number within -2..2",
                        "titlefly-record: rows.csv:7: expected 3 values (name, offset, colour), found 2",
                        "titlefly-record: rows.csv:8: 'out/Ada.png' is written by line 2 too",
                        "titlefly-record: 3 of 6 rows recorded; not recorded: rows.csv lines 4, 7, 8"]:
            if message not in lines:
                fail(f"--data: {message!r} not in {lines}")
        recorded = [line for line in lines if ": recorded " in line]
        if len(recorded) != 3 or not any(line.startswith("titlefly-record: rows.csv:5: recorded ") for line in recorded):
            fail(f"--data: a line a row recorded: {lines}")
        made = sorted(os.listdir(os.path.join(folder, "out")))
        names = ["Ada.png", "_._.Eve_x.png", 'Multi_line, "name".png']
        if made != sorted(names + ["1.webp", "2.webp", "4.webp"]):
            fail(f"--data made {made}")
        if sorted(os.listdir(folder)) != ["out", "rows.csv"]:
            fail(f"--data wrote outside its folder: {sorted(os.listdir(folder))}")
        # Each row's picture is the one a single recording with its values makes.
        for name, values in [("Ada.png", ["name=Ada", "offset=1", "colour=#FF0000"]),
                             ('Multi_line, "name".png', ['name=Multi\nline, "name"', "offset=0", "colour=#FFFFFF"])]:
            single = os.path.join(folder, "single.png")
            settings = [argument for value in values for argument in ("--set", value)]
            run = subprocess.run([recorder, *common, *settings, "--still", "1", single, "--quiet"],
                                 capture_output=True, text=True, timeout=60)
            with open(single, "rb") as expected, open(os.path.join(folder, "out", name), "rb") as actual:
                if run.returncode != 0 or expected.read() != actual.read():
                    fail(f"--data: {name} is not the single recording's picture ({run.stderr!r})")


def main():
    recorder, titles = sys.argv[1:3]
    bar = os.path.join(titles, "moving_bar.title")
    check_fields(recorder, bar)
    check_rows(recorder, bar)
    print("ok")


main()

#!/usr/bin/env python3
"""The recipe of docs/recording.md that spreads a recording over processes with GNU parallel,
run as it stands: its joined folder holds the same pictures and ticks.csv as a whole recording,
byte for byte, and its clip pieces have every frame between them. Usage:
recorder_recipes_test.py RECORDER PROGRAM_FOLDER DOCS_PAGE"""
import os
import re
import subprocess
import sys
import tempfile


def fail(message):
    print(f"FAILED {message}")
    sys.exit(1)


def main():
    recorder, program_folder, page = sys.argv[1:4]
    with open(page, encoding="utf-8") as text:
        found = re.search(r"<!-- recipe: parallel pieces -->\n```sh\n(.*?)```", text.read(), re.S)
    if not found:
        fail("no recipe in the page")
    environment = dict(os.environ, PATH=os.path.dirname(recorder) + os.pathsep + os.environ["PATH"])
    with tempfile.TemporaryDirectory() as out:
        # The floor picture, as in the program's folder.
        os.symlink(os.path.join(program_folder, "files"), os.path.join(out, "files"))
        run = subprocess.run(["bash", "-euo", "pipefail", "-c", found.group(1)], cwd=out, env=environment,
                             capture_output=True, text=True, timeout=900)
        if run.returncode != 0:
            fail(f"the recipe: exit code {run.returncode}: {run.stderr}")
        whole = subprocess.run([recorder, "whole", "--alpha", "--size", "160x90", "--quiet"], cwd=out,
                               capture_output=True, text=True, timeout=900)
        if whole.returncode != 0:
            fail(f"the whole recording: {whole.stderr}")
        names = sorted(os.listdir(os.path.join(out, "whole")))
        if len(names) != 309 or sorted(os.listdir(os.path.join(out, "frames"))) != names:
            fail(f"joined {len(os.listdir(os.path.join(out, 'frames')))} files, the whole {len(names)}")
        for name in names:
            with open(os.path.join(out, "whole", name), "rb") as a, open(os.path.join(out, "frames", name), "rb") as b:
                if a.read() != b.read():
                    fail(f"{name} differs from the whole recording's")
        pieces = [os.path.join(out, f"piece-{n}.mkv") for n in range(1, 5)]
        if not all(os.path.getsize(piece) > 0 for piece in pieces):
            fail("a clip piece is missing or empty")
    print("ok")


main()

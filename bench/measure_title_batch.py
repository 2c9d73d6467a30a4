#!/usr/bin/env python3
"""A batch of title recordings from the rows of a CSV file (titlefly-record --data) against the
same recordings made by one titlefly-record run each, one after the other: lower-third.title
at 640x360 to H.264, each row its own name and role. Wall-clock seconds of each way, per row,
and the batch's speed-up.

usage: measure_title_batch.py RECORDER [ROWS] [JOBS]   (defaults: 100 rows, one job a processor)
"""
import os
import subprocess
import sys
import tempfile
import time

TITLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "titles", "lower-third.title")
COMMON = ["--size", "640x360", "--quiet"]


def main():
    recorder = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else os.cpu_count()
    env = dict(os.environ, GALLIUM_DRIVER=os.environ.get("GALLIUM_DRIVER", "llvmpipe"))
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "rows.csv"), "w") as table:
            table.write("name,role\n")
            for row in range(1, rows + 1):
                table.write(f"Person {row},Role {row}\n")
        os.mkdir(os.path.join(work, "batch"))
        os.mkdir(os.path.join(work, "single"))

        start = time.monotonic()
        subprocess.run([recorder, "--title", TITLE, "--data", os.path.join(work, "rows.csv"), "-j", str(jobs),
                        "--video", os.path.join(work, "batch", "{#}.mp4"), *COMMON], env=env, check=True)
        batch = time.monotonic() - start

        start = time.monotonic()
        for row in range(1, rows + 1):
            subprocess.run([recorder, "--title", TITLE, "--set", f"name=Person {row}", "--set", f"role=Role {row}",
                            "--video", os.path.join(work, "single", f"{row}.mp4"), *COMMON], env=env, check=True)
        single = time.monotonic() - start

        made = len(os.listdir(os.path.join(work, "batch")))
        if made != rows:
            sys.exit(f"the batch made {made} clips of {rows}")
    print(f"rows={rows} jobs={jobs} batch_s={batch:.1f} single_runs_s={single:.1f} "
          f"batch_per_row_s={batch / rows:.2f} single_per_row_s={single / rows:.2f} speed_up={single / batch:.2f}")


main()

#!/usr/bin/env python3
"""Start-up and memory of the title program, as a user runs it.

Usage: measure_title_run.py TITLEFLY TITLE_START_PROBE [RUNS]

Each run starts a private X server (xvfb-run -a, the screen the end-to-end checks use) with
title_start_probe inside it; the probe starts TITLEFLY in the program's folder (where
files/1.bmp is), times the first frame on screen and reads the peak resident memory of the
whole run, which plays to its end. Prints every run and the medians (5 runs by default).
Run it under `nice -n 10` on a shared machine; the children inherit the niceness.
"""
import os
import statistics
import subprocess
import sys

# The end-to-end checks' screen, with a black root: before the program's first frame nothing
# on screen looks like it (see title_start_probe).
XVFB_ARGS = "-screen 0 1280x1024x24 -noreset -br"
LIMIT = 300


def one_run(titlefly, probe):
    env = dict(os.environ, GALLIUM_DRIVER="llvmpipe", LIBGL_ALWAYS_SOFTWARE="1")
    result = subprocess.run(["xvfb-run", "-a", "-s", XVFB_ARGS, probe, titlefly],
                            cwd=os.path.dirname(titlefly), env=env, capture_output=True, text=True,
                            timeout=LIMIT)
    if result.returncode != 0:
        raise SystemExit(f"run failed (code {result.returncode}): {result.stderr.strip()}")
    fields = dict(item.split("=") for item in result.stdout.split())
    return {key: float(value) for key, value in fields.items()}


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    titlefly, probe = (os.path.abspath(path) for path in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    if not os.path.exists(os.path.join(os.path.dirname(titlefly), "files", "1.bmp")):
        raise SystemExit(f"no files/1.bmp next to {titlefly}")
    results = []
    for number in range(1, runs + 1):
        run = one_run(titlefly, probe)
        results.append(run)
        print(f"run {number}: first frame {run['first_frame_ms']:.0f} ms, whole run {run['run_s']:.2f} s, "
              f"peak RSS {run['peak_rss_kib'] / 1024:.1f} MiB", flush=True)
    median = lambda key: statistics.median(run[key] for run in results)
    print(f"median of {runs}: first frame {median('first_frame_ms'):.0f} ms, "
          f"whole run {median('run_s'):.2f} s, peak RSS {median('peak_rss_kib') / 1024:.1f} MiB")


if __name__ == "__main__":
    main()

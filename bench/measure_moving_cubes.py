#!/usr/bin/env python3
"""Many moving cubes: the engine against the raw loop, each case in its own process.

Usage: measure_moving_cubes.py MOVING_CUBES_BENCH [RUNS] [COUNTS]

Runs every case of moving_cubes_bench (BM_Raw, BM_Cubes, BM_Proxies at each count) RUNS times
(3 by default), each in a process of its own so that its peak memory is its own, the cases of
one round one after the other so that changes in a shared machine's load hit all alike. Prints
the medians per frame (update, submit, frame in ms, peak resident memory in MiB) and each
engine variant's ratio to the raw loop, with the load average before and after. COUNTS is a
comma-separated subset of 10,100,1000,10000. Run it under `nice -n 10` on a shared machine.

Every process gets the same fixed malloc thresholds: by default glibc moves them with the
heap's history, so llvmpipe's large per-frame buffers came from fresh mappings (a page fault
per page, every frame) in a small process and from the heap in one with many nodes, which
made the raw loop look slower than the engine.
"""
import json
import os
import statistics
import subprocess
import sys

VARIANTS = ("Raw", "Cubes", "Proxies")
KEYS = ("update_ms", "submit_ms", "frame_ms", "peak_mb")
LIMIT = 600
TUNABLES = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456"


def one_run(bench, variant, count):
    env = dict(os.environ, GALLIUM_DRIVER="llvmpipe", LIBGL_ALWAYS_SOFTWARE="1", GLIBC_TUNABLES=TUNABLES)
    result = subprocess.run([bench, f"--benchmark_filter=^BM_{variant}/{count}/", "--benchmark_format=json"],
                            env=env, capture_output=True, text=True, timeout=LIMIT)
    if result.returncode != 0:
        raise SystemExit(f"BM_{variant}/{count} failed (code {result.returncode}): {result.stderr.strip()}")
    (case,) = json.loads(result.stdout)["benchmarks"]
    if "error_message" in case:
        raise SystemExit(f"BM_{variant}/{count}: {case['error_message']}")
    return {key: case[key] for key in KEYS}


def main():
    if len(sys.argv) not in (2, 3, 4):
        raise SystemExit(__doc__)
    bench = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) >= 3 else 3
    counts = [int(c) for c in sys.argv[3].split(",")] if len(sys.argv) == 4 else [10, 100, 1000, 10000]
    print("load average before: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    results = {(v, n): [] for v in VARIANTS for n in counts}
    for _ in range(runs):
        for n in counts:
            for v in VARIANTS:
                results[(v, n)].append(one_run(bench, v, n))
    print("load average after:  %.2f %.2f %.2f" % os.getloadavg())
    print(f"medians of {runs} processes; ratio = engine / raw")
    print(f"{'N':>6} {'variant':8} {'update ms':>10} {'submit ms':>10} {'frame ms':>10} {'peak MiB':>9}"
          f"   {'update x':>8} {'submit x':>8} {'frame x':>8} {'peak x':>7}")
    for n in counts:
        median = {v: {k: statistics.median(r[k] for r in results[(v, n)]) for k in KEYS} for v in VARIANTS}
        for v in VARIANTS:
            m = median[v]
            line = (f"{n:>6} {v:8} {m['update_ms']:>10.3f} {m['submit_ms']:>10.3f} {m['frame_ms']:>10.3f} "
                    f"{m['peak_mb']:>9.1f}")
            if v != "Raw":
                raw = median["Raw"]
                line += "   " + " ".join(f"{m[k] / raw[k]:>{w}.2f}" for k, w in zip(KEYS, (8, 8, 8, 7)))
            print(line)


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Line coverage of the test suite.
#
#   tools/coverage.sh [cmake options]
#
# Builds with gcc's --coverage (TITLEFLY_COVERAGE, a Debug build so that lines are not merged
# away) in ./build-coverage, or the folder TITLEFLY_COVERAGE_DIR names, runs every test but the
# benchmarks' (they are not built), and prints gcovr's summary of our own sources: not the tests,
# the benchmarks or the build folder. The line-by-line report goes to coverage/index.html in
# the build folder. Counters of an earlier run are cleared first. A failing test is reported
# and the figure still printed: it then counts what the suite ran up to the failure.
#
# The instrumented programs write their counters when they end, under whatever limits a test
# gives them (the recorder's full-disk test limits the file size): libgcov's complaints about
# the counter files go to coverage/gcov-errors.log, not into the output the tests check.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TITLEFLY_COVERAGE_DIR:-$root/build-coverage}
jobs=$(nproc)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DTITLEFLY_COVERAGE=ON \
  -DTITLEFLY_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$build" -j "$jobs"

find "$build" -name '*.gcda' -delete
mkdir -p "$build/coverage"
rm -f "$build/coverage/gcov-errors.log"
export GCOV_ERROR_FILE=$build/coverage/gcov-errors.log
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" --output-on-failure -j "$jobs" ||
  status=$?

gcovr --root "$root" --object-directory "$build" -j "$jobs" \
  --exclude "$root/tests/" --exclude "$root/bench/" --exclude "$build/" \
  --html-details "$build/coverage/index.html" --print-summary
[ "$status" -eq 0 ] || echo "coverage: some tests failed (above); the figure counts what ran" >&2
exit "$status"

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
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" --output-on-failure -j "$jobs" ||
  status=$?

mkdir -p "$build/coverage"
gcovr --root "$root" --object-directory "$build" -j "$jobs" \
  --exclude "$root/tests/" --exclude "$root/bench/" --exclude "$build/" \
  --html-details "$build/coverage/index.html" --print-summary
[ "$status" -eq 0 ] || echo "coverage: some tests failed (above); the figure counts what ran" >&2
exit "$status"

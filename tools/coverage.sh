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
# ccache's base_dir (which lets worktrees share the cache) is switched off for this build: it
# hands the compilers relative source names, which gcov cannot resolve afterwards. The
# instrumented programs write their counters when they end, under whatever limits a test gives
# them: the one test that limits the recorder's file size is left out (it would cut counter
# files short, and every later run would refuse to merge into them), and libgcov's complaints go
# to coverage/gcov-errors.log, not into the output the tests check.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TITLEFLY_COVERAGE_DIR:-$root/build-coverage}
jobs=$(nproc)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=
fi
cmake -S "$root" -B "$build" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DTITLEFLY_COVERAGE=ON \
  -DTITLEFLY_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$build" -j "$jobs"

find "$build" -name '*.gcda' -delete
mkdir -p "$build/coverage"
rm -f "$build/coverage/gcov-errors.log"
export GCOV_ERROR_FILE=$build/coverage/gcov-errors.log
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" --output-on-failure -j "$jobs" \
  -E '^RecorderClips.ClipCutShortByAFullDiskIsReportedAndStillPlays$' ||
  status=$?

gcovr --root "$root" --object-directory "$build" -j "$jobs" \
  --exclude "$root/tests/" --exclude "$root/bench/" --exclude "$build/" \
  --html-details "$build/coverage/index.html" --print-summary
[ ! -s "$build/coverage/gcov-errors.log" ] ||
  echo "coverage: libgcov reported $(wc -l <"$build/coverage/gcov-errors.log") problems, see $build/coverage/gcov-errors.log" >&2
[ "$status" -eq 0 ] || echo "coverage: some tests failed (above); the figure counts what ran" >&2
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets with instrumented libraries, replays their corpora, then fuzzes each
# target for a bounded time:
#
#   tools/fuzz.sh [seconds per target, default 60]
#   tools/fuzz.sh replay      only build and replay the corpora (what CI runs: no chance in it)
#
# Needs clang. Inputs that crash, leak or run slowly are left in build-fuzz/findings/<target>/
# and make the script fail; a new case worth keeping goes into the target's corpus folder,
# where the replay tests of the ordinary build run it from then on. New inputs that only add
# coverage stay in build-fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${TITLEFLY_FUZZ_BUILD_DIR:-$root/build-fuzz}
# The description target draws what it reads with Mesa's software renderer, whose own
# process-long caches are no leak of ours.
export GALLIUM_DRIVER=llvmpipe LIBGL_ALWAYS_SOFTWARE=1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/.ci/lsan.supp:print_suppressions=0}

# The instrumented libraries outlive build folders and clones: they change only with the script
# that builds them.
libraries=${XDG_CACHE_HOME:-$HOME/.cache}/titlefly/fuzz-libraries/$(sha256sum "$root/tools/build_fuzz_libraries.sh" | cut -c1-16)
"$root/tools/build_fuzz_libraries.sh" "$libraries"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${launcher[@]}" -DTITLEFLY_FUZZ=ON -DTITLEFLY_FUZZ_LIBRARIES="$libraries" \
  -DTITLEFLY_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j 2 --target picture_fuzz_fuzzer description_fuzz_fuzzer description_lexer_fuzz_fuzzer

run() {
  local target=$1 corpus=$2
  local work=$build/corpus/$target findings=$build/findings/$target
  mkdir -p "$work" "$findings"
  echo "== $target: replay $corpus"
  "$build/tests/fuzz/$3/${target}_fuzzer" -runs=0 "$corpus"
  if [ "$seconds" = replay ]; then
    return
  fi
  echo "== $target: fuzz for $seconds s"
  "$build/tests/fuzz/$3/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$corpus"
}
run picture_fuzz "$root/tests/fuzz/picture/corpus" picture
run description_fuzz "$root/tests/fuzz/description_corpus" description
run description_lexer_fuzz "$root/tests/fuzz/description_lexer/corpus" description_lexer

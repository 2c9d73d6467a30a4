#!/usr/bin/env bash
# Redraws docs/architecture.svg from the build's own link graph: CMake's --graphviz output of a
# throw-away configure, drawn by Graphviz's dot (Debian's graphviz package). The options in
# docs/CMakeGraphVizOptions.cmake keep our own libraries and programs only.
#
#   tools/architecture_graph.sh            rewrites docs/architecture.svg
#   tools/architecture_graph.sh --dot      prints the graph as dot text instead
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp docs/CMakeGraphVizOptions.cmake "$work/"
cmake -S . -B "$work" -DTITLEFLY_BUILD_TESTS=OFF -DTITLEFLY_BUILD_BENCHMARKS=OFF \
  --graphviz="$work/titlefly.dot" >/dev/null
if [ "${1:-}" = --dot ]; then
  cat "$work/titlefly.dot"
else
  dot -Tsvg "$work/titlefly.dot" -o docs/architecture.svg
  echo "docs/architecture.svg redrawn"
fi

#!/usr/bin/env bash
# Sets up a Debian 12 machine for titlefly, builds it, and starts it or tests it.
#
#   tools/setup.sh run  [cmake options]   install what is missing, build, start the program
#   tools/setup.sh test [cmake options]   install what is missing, build, run every test
#   tools/setup.sh install                apt-get update, then install what is missing
#
# Run as root or through sudo. Packages come from tools/packages.txt; apt-get runs only when
# dpkg reports one of them missing, so a second run goes straight to the build, which is
# incremental. The build folder is ./build unless TITLEFLY_BUILD_DIR names another.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TITLEFLY_BUILD_DIR:-$root/build}
jobs=$(nproc)

packages() { sed -e 's/#.*//' -e 's/[[:space:]]//g' "$root/tools/packages.txt" | grep -v '^$'; }

missing_packages() {
  local package
  for package in $(packages); do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qx 'install ok installed' || echo "$package"
  done
}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local update=$1 missing
  missing=$(missing_packages)
  if [ "$update" = always ] || [ -n "$missing" ]; then
    as_root apt-get update -qq
  fi
  if [ -n "$missing" ]; then
    # shellcheck disable=SC2086 # one word per package
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  fi
}

build() {
  # ccache (installed with the packages) keeps rebuilds of unchanged files cheap.
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" "${launcher[@]}" "$@"
  cmake --build "$build" -j "$jobs"
}

verb=${1:-}
[ $# -gt 0 ] && shift
case "$verb" in
  run)
    install_packages when-missing
    build "$@"
    # The program reads its start-up files from the folder it runs in.
    cd "$build/app"
    exec ./titlefly
    ;;
  test)
    install_packages when-missing
    build "$@"
    # unit, gl and e2e alike. The program's checks start a private Xvfb each; tests that
    # open a window themselves use the one given here.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" --output-on-failure -j "$jobs"
    ;;
  install)
    install_packages always
    ;;
  *)
    echo "usage: $0 run|test [cmake options] | install" >&2
    exit 2
    ;;
esac

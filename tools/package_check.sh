#!/usr/bin/env bash
# Checks titlefly as users meet it once it is installed, from an existing, built build folder:
#
#   tools/package_check.sh BUILD_DIR
#
# 1. `cmake --install` into a temporary prefix; every installed header compiles with only that
#    prefix to include from; examples/consumer is built against it through find_package and
#    through pkg-config, and both programs draw their picture.
# 2. cpack builds the Debian packages; lintian and appstreamcli validate them.
# 3. apt-get installs titlefly_*.deb; the installed titlefly, started under Xvfb from a folder
#    without files/, finds its installed floor picture (no error box) and plays to its end with
#    code 0. The package is removed again at the end.
# Runs apt-get as root (through sudo when needed). Nothing is rebuilt but what is out of date.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge titlefly >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export GALLIUM_DRIVER=llvmpipe LIBGL_ALWAYS_SOFTWARE=1

# A PNG of the given size (the consumer's by default).
check_picture() {
  python3 - "$1" "${2:-480x240}" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
assert f"{width}x{height}" == sys.argv[2], f"size {width}x{height}, expected {sys.argv[2]}"
PY
}

echo "== install into a temporary prefix"
prefix=$work/prefix
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$prefix" >/dev/null
consumer=$root/examples/consumer

echo "== every installed header, all in one file, against the installed tree alone"
# A header that includes one the install leaves out (a private one) fails here.
include_dir=$(dirname "$(find "$prefix" -path '*/titlefly/scene/stage.h')")/..
(cd "$include_dir" && find . -name '*.h' | sed 's|^\./||' | sort | sed 's|.*|#include "&"|') >"$work/headers.cpp"
c++ -std=c++20 -fsyntax-only -I"$include_dir" "$work/headers.cpp"
echo "$(wc -l <"$work/headers.cpp") headers"

echo "== consumer through find_package"
cmake -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer" "$work/find_package.png"
check_picture "$work/find_package.png"

echo "== consumer through pkg-config"
pc_dir=$(dirname "$(find "$prefix" -name titlefly-engine.pc)")
# shellcheck disable=SC2046 # pkg-config's flags are words
c++ -O2 -o "$work/consumer-pc" "$consumer/consumer.cpp" $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs titlefly-engine)
"$work/consumer-pc" "$work/pkg-config.png"
check_picture "$work/pkg-config.png"
cmp "$work/find_package.png" "$work/pkg-config.png"

echo "== the guide's programs (docs/engine.md)"
cmake -S "$root/examples/engine" -B "$work/engine" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/engine" -j2 >/dev/null
"$work/engine/textured_cube" "$root/files/1.bmp" "$work/cube.png"
check_picture "$work/cube.png" 320x240
"$work/engine/description_file" "$root/examples/engine/scene.txt" "$work/scene.png"
check_picture "$work/scene.png" 320x240
"$work/engine/text_with_library" "$work/text.png"
check_picture "$work/text.png" 320x240
mkdir "$work/frames"
"$work/engine/offscreen_animation" "$work/frames" 4
for frame in "$work"/frames/frame-000{0..3}.png; do check_picture "$frame" 240x180; done

echo "== Debian packages"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/titlefly_*.deb)
dev_deb=$(ls "$work"/deb/titlefly-dev_*.deb)
dpkg-deb --field "$deb" Depends
lintian --fail-on error "$deb" "$dev_deb"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.titlefly.titlefly.metainfo.xml"

echo "== the installed program plays from a folder without files/"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
installed=yes
mkdir "$work/elsewhere"
# The program plays on past an error box, so the check watches for the box ("titlefly", the
# main window is "Form1") as well as for the exit code.
cat > "$work/play.sh" <<'PLAY'
/usr/bin/titlefly & pid=$!
while kill -0 "$pid" 2>/dev/null; do
  if xdotool search --onlyvisible --name '^titlefly$' >/dev/null 2>&1; then
    echo "titlefly showed an error box" >&2
    kill "$pid"
    exit 1
  fi
  sleep 0.1
done
wait "$pid"
PLAY
(cd "$work/elsewhere" && timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$work/play.sh")
echo "titlefly played to its end with its floor picture"

#!/usr/bin/env bash
# Checks titlefly as users meet it once it is installed, from an existing, built build folder
# (the static engine, as tools/setup.sh builds it):
#
#   tools/package_check.sh BUILD_DIR
#
# 1. The static build: `cmake --install` into a temporary prefix, which is then moved; the moved
#    programs start and the gallery draws; every installed header compiles as <titlefly/...>
#    with only that prefix to include from, and the umbrella header refuses C++17;
#    examples/consumer is built against it through find_package and through pkg-config (which
#    names no C++ standard: it builds as C++23), and both programs draw the same picture.
# 2. The Debian packages: dpkg-buildpackage builds the source package and every binary package
#    from a clean copy of the tree (the files git knows, edits included) in
#    ~/.cache/titlefly/debian-source, the same place for every clone: Debian's flags name the
#    source folder, so only a fixed one lets ccache serve a second run. lintian checks them all,
#    pedantic tags included (the remaining ones are overridden with their reason in debian/).
# 3. The shared build is the packages' own build folder: installed into a temporary prefix,
#    moved, with the build folder out of the way, it runs and serves the consumer as in 1.
# 4. apt-get installs titlefly's package (which must not pull in FFmpeg); the installed
#    titlefly, started under Xvfb from a folder without files/, finds its installed floor
#    picture (no error box) and plays to its end with code 0. The packages are removed again.
# Runs apt-get as root (through sudo when needed). Nothing is rebuilt but what is out of date;
# the packages' build compiles through ccache.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge titlefly libtitlefly-engine0.1 >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export GALLIUM_DRIVER=llvmpipe LIBGL_ALWAYS_SOFTWARE=1
# The packages' build compiles through ccache when it is there (CMake reads these variables).
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi

# A PNG of the given size.
check_picture() {
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
assert f"{width}x{height}" == sys.argv[2], f"size {width}x{height}"
PY
}

# The installed programs of PREFIX start, and the gallery draws its installed scene. Every run
# path of an installed program or library stays inside the prefix ($ORIGIN), so the tree may move.
check_programs() {
  local prefix=$1 file runpath
  while IFS= read -r -d '' file; do
    file "$file" | grep -q ELF || continue
    runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    case ":$runpath" in
      *:/*) echo "$file: run path $runpath leads out of its prefix" >&2; return 1 ;;
    esac
  done < <(find "$prefix/bin" "$prefix/lib" -type f -print0)
  "$prefix/bin/titlefly" --version
  "$prefix/bin/titlefly-record" --version
  "$prefix/bin/titlefly-gallery" "$prefix/share/titlefly/examples/gallery.txt" "$work/gallery.png" --size 320x180
  check_picture "$work/gallery.png" 320x180
}

# Every installed header compiles against PREFIX alone; the consumer builds both ways and draws.
check_engine() {
  local prefix=$1 name=$2 include_dir pc_dir lib_dir
  # Included as <titlefly/...> from PREFIX/include alone: a header that includes one the
  # install leaves out (a private one), or one by the sources' own path, fails here.
  include_dir=$(dirname "$(dirname "$(find "$prefix" -path '*/titlefly/scene/stage.h')")")/..
  (cd "$include_dir" && find titlefly -name '*.h' | sort | sed 's|.*|#include <&>|') >"$work/headers.cpp"
  c++ -std=c++20 -fsyntax-only -I"$include_dir" "$work/headers.cpp"
  echo "$(wc -l <"$work/headers.cpp") headers compile"
  # The umbrella header states the standard it needs.
  if echo '#include <titlefly/titlefly.h>' | c++ -std=c++17 -fsyntax-only -I"$include_dir" -x c++ - \
    2>"$work/umbrella.err"; then
    echo "the umbrella header compiled as C++17" >&2
    exit 1
  fi
  grep -q "titlefly's engine needs C++20 or later" "$work/umbrella.err"

  cmake -S "$root/examples/consumer" -B "$work/consumer-$name" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/consumer-$name" >/dev/null
  "$work/consumer-$name/consumer" "$work/find_package.png"
  check_picture "$work/find_package.png" 480x240

  pc_dir=$(dirname "$(find "$prefix" -name titlefly-engine.pc)")
  lib_dir=$(dirname "$pc_dir")
  # The user's standard stands: pkg-config names none, and the consumer builds as C++23.
  if PKG_CONFIG_PATH=$pc_dir pkg-config --cflags titlefly-engine | grep -q -- -std=; then
    echo "pkg-config forces a C++ standard" >&2
    exit 1
  fi
  # shellcheck disable=SC2046 # pkg-config's flags are words
  c++ -std=c++23 -O2 -o "$work/consumer-pc-$name" "$root/examples/consumer/consumer.cpp" -Wl,-rpath,"$lib_dir" \
    $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs titlefly-engine)
  "$work/consumer-pc-$name" "$work/pkg-config.png"
  check_picture "$work/pkg-config.png" 480x240
  cmp "$work/find_package.png" "$work/pkg-config.png"
  echo "the consumer draws through find_package and pkg-config"

  # The guide's programs (docs/engine.md).
  cmake -S "$root/examples/engine" -B "$work/engine-$name" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/engine-$name" -j2 >/dev/null
  "$work/engine-$name/textured_cube" "$root/files/1.bmp" "$work/cube.png"
  check_picture "$work/cube.png" 320x240
  "$work/engine-$name/description_file" "$root/examples/engine/scene.txt" "$work/scene.png"
  check_picture "$work/scene.png" 320x240
  "$work/engine-$name/text_with_library" "$work/text.png"
  check_picture "$work/text.png" 320x240
  rm -rf "$work/frames" && mkdir "$work/frames"
  "$work/engine-$name/offscreen_animation" "$work/frames" 4
  for frame in "$work"/frames/frame-000{0..3}.png; do check_picture "$frame" 240x180; done
  echo "the guide's four programs draw"
}

echo "== static build: install into a temporary prefix, move it, run it"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$work/static" >/dev/null
mv "$work/static" "$work/static-moved"
check_programs "$work/static-moved"
check_engine "$work/static-moved" static

echo "== Debian packages from a clean copy of the tree"
packages=${XDG_CACHE_HOME:-$HOME/.cache}/titlefly/debian-source
source=$packages/titlefly
rm -rf "$packages"
mkdir -p "$source"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' path; do [ -e "$path" ] || [ -L "$path" ] && printf '%s\0' "$path"; done |
  tar --null -T - -cf -) | tar -C "$source" -xf -
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc >"$packages/build.log" 2>&1) ||
  { tail -n 40 "$packages/build.log" >&2; exit 1; }
ls "$packages"
lintian --pedantic --info --fail-on error,warning,info,pedantic "$packages"/titlefly_*.changes
appstreamcli validate --no-net --pedantic "$work/static-moved/share/metainfo/org.titlefly.titlefly.metainfo.xml"

echo "== shared build (the packages' build): install into a temporary prefix, move it, run it"
cmake --install "$source/build-deb" --prefix "$work/shared" >/dev/null
mv "$work/shared" "$work/shared-moved"
# Nothing may come from the build folder.
mv "$source/build-deb" "$source/build-deb.away"
check_programs "$work/shared-moved"
check_engine "$work/shared-moved" shared
mv "$source/build-deb.away" "$source/build-deb"

echo "== the installed program plays from a folder without files/"
deb=$(ls "$packages"/titlefly_*.deb)
lib_deb=$(ls "$packages"/libtitlefly-engine0.1_*.deb)
dpkg-deb --field "$deb" Depends
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" "$lib_deb" >/dev/null
installed=yes
# Playing a title does not need FFmpeg: neither titlefly's package nor the libraries' name it,
# and the installed program loads none of its libraries.
if dpkg-deb --field "$deb" Depends | grep -E 'libav|libswscale' ||
   ldd /usr/bin/titlefly | grep -E 'libav|libswscale'; then
  echo "titlefly pulls in FFmpeg" >&2
  exit 1
fi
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

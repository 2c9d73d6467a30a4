#!/usr/bin/env bash
# Builds libpng, libjpeg-turbo and giflib from Debian's own sources with clang's coverage
# instrumentation and sanitizers, as static libraries for the fuzz build:
#
#   tools/build_fuzz_libraries.sh <folder>
#
# then configure with -DTITLEFLY_FUZZ=ON -DTITLEFLY_FUZZ_LIBRARIES=<folder>. Debian's shared
# libraries carry no coverage counters, so a fuzzer linked with them sees only our code.
# The sources come through apt-get source, with a private source list and package cache under
# <folder>, so the machine's apt setup is left as it is. A second run reuses what is built.
set -euo pipefail

out=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$out/install
jobs=${TITLEFLY_JOBS:-2}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
if [ -f "$prefix/.built" ]; then
  exit 0
fi

apt_dir=$out/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$out/src" "$prefix/include" "$prefix/lib"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -qq
# Sources unpacked by an interrupted run are replaced.
rm -rf "${out:?}/src" && mkdir -p "$out/src"
(cd "$out/src" && apt-get "${apt_options[@]}" source -qq libpng1.6 libjpeg-turbo giflib)

source_of() { find "$out/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

cmake -S "$(source_of libjpeg-turbo)" -B "$out/build/jpeg" -DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
  -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$out/build/jpeg" -j "$jobs" --target jpeg-static >/dev/null
install -D -m 644 "$out/build/jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
jpeg_source=$(source_of libjpeg-turbo)
install -m 644 "$jpeg_source/jpeglib.h" "$jpeg_source/jmorecfg.h" "$jpeg_source/jerror.h" \
  "$out/build/jpeg/jconfig.h" "$prefix/include/"

cmake -S "$(source_of libpng1.6)" -B "$out/build/png" -DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF >/dev/null
cmake --build "$out/build/png" -j "$jobs" --target png_static >/dev/null
png_source=$(source_of libpng1.6)
install -m 644 "$out/build/png/libpng16.a" "$prefix/lib/libpng16.a"
install -m 644 "$png_source/png.h" "$png_source/pngconf.h" "$out/build/png/pnglibconf.h" "$prefix/include/"

gif_source=$(source_of giflib)
mkdir -p "$out/build/gif"
for file in dgif_lib egif_lib gifalloc gif_err gif_hash openbsd-reallocarray; do
  clang $flags -c "$gif_source/$file.c" -o "$out/build/gif/$file.o"
done
ar rcs "$prefix/lib/libgif.a" "$out/build/gif"/*.o
install -m 644 "$gif_source/gif_lib.h" "$prefix/include/"

touch "$prefix/.built"
echo "instrumented libraries in $prefix"

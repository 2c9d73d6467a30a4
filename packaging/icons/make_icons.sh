#!/usr/bin/env bash
# Makes the program's icons from its own title: the recorder plays the animation at each icon
# size, and the frame in which the camera looks at the big letter becomes titlefly-<size>.png
# here. Run from the top of the tree after a build:
#
#   packaging/icons/make_icons.sh build/app/titlefly-record
set -euo pipefail

recorder=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
frame=0025
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GALLIUM_DRIVER=llvmpipe LIBGL_ALWAYS_SOFTWARE=1

for size in 16 32 48 64 128 256; do
  # The recorder reads the floor picture from the folder it runs in, as the program does.
  (cd "$(dirname "$recorder")" && "$recorder" "$work/$size" --size "${size}x${size}" 2>/dev/null)
  cp "$work/$size/frame-$frame.png" "$here/titlefly-$size.png"
done

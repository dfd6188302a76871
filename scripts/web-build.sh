#!/bin/sh
# Builds the show for a web browser into OUT (default build/web): index.html and the page's script, the
# show's mode13.js and mode13.wasm, the sound worklet's files, and the five data files in OUT/data.
# Usage: scripts/web-build.sh BUILD [OUT]  (BUILD: the native build folder, whose data files are taken)
set -eu

die() { echo "web-build: $*" >&2; exit 1; }
[ $# -ge 1 ] && [ $# -le 2 ] || die "usage: scripts/web-build.sh BUILD [OUT]"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=${2:-$build/web}

# emcc's JS tools need Debian's node modules (acorn) and its python, whatever else is first on PATH.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

# The libraries come from the cache, or are built into it; Debian's lists, when needed, are fetched once
# for them all.
case $build in /*) apt=$build/web-apt ;; *) apt=$root/$build/web-apt ;; esac
rm -rf "$apt"
export MODE13_WEB_APT="$apt"
prefix=$("$root/scripts/web-openmpt.sh")
png=$("$root/scripts/web-png.sh")
rm -rf "$apt"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
emcmake cmake -S "$root" -B "$build/web-build" -DMODE13_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DMODE13_OPENMPT_PREFIX="$prefix" -DMODE13_PNG_PREFIX="$png" >/dev/null
cmake --build "$build/web-build" -j"$jobs"

mkdir -p "$out/data"
cp "$root/src/host/web/page/index.html" "$root/src/host/web/page/mode13-page.js" \
  "$root/src/host/web/page/page-options.js" "$root/src/host/web/page/controller.js" "$out/"
cp "$build/web-build/mode13.js" "$build/web-build/mode13.wasm" "$out/"
for f in piisi.s3m pressent.tga untitled.tga nut.tga griits.tga; do
  [ -f "$build/data/$f" ] || die "$build/data/$f is missing (the native build makes it: make build)"
  cp "$build/data/$f" "$out/data/"
done
if [ -x "$root/scripts/web-sound.sh" ]; then
  "$root/scripts/web-sound.sh" "$out" "$prefix"
fi
echo "web-build: the page is in $out (serve it with: python3 -m http.server -d $out)"

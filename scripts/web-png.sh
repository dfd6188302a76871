#!/bin/sh
# Builds zlib and libpng for the web from Debian's own source, at the versions the native build links, so
# that the browser's PNGs come from the one PNG writer the native program has (src/host/record/png.cpp).
# Usage: scripts/web-png.sh PREFIX   (PREFIX gets lib/libz.a, lib/libpng16.a and include/)
# A prefix already complete is left as it is.
set -eu

die() { echo "web-png: $*" >&2; exit 1; }
[ $# -eq 1 ] || die "usage: scripts/web-png.sh PREFIX"
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$1
case $prefix in /*) ;; *) prefix=$(pwd)/$prefix ;; esac

stamp=$prefix/.complete
if [ -f "$stamp" ] && [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libpng16.a" ]; then
  echo "web-png: zlib and libpng already built in $prefix"
  exit 0
fi
for tool in emconfigure emmake emcmake emcc; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found (package emscripten)"
done
# emcc's JS tools need Debian's node modules (acorn) and its python, whatever else is first on PATH.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
started=$(date +%s)

work=$prefix.work/zlib
zlib=$("$root/scripts/web-deb-source.sh" zlib1g-dev "$work")
echo "web-png: compiling zlib $zlib with emscripten"
(cd "$work/src/tree" && CFLAGS="-O3" emconfigure ./configure --static --prefix="$prefix" &&
  emmake make -j"$jobs" libz.a && emmake make install) >"$work/build.log" 2>&1 ||
  die "zlib's build failed (see $work/build.log)"

work=$prefix.work/libpng
png=$("$root/scripts/web-deb-source.sh" libpng-dev "$work")
echo "web-png: compiling libpng $png with emscripten"
# The library alone: no shared one, no tests or tools, no processor-specific code.
(cd "$work/src/tree" && emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" &&
  cmake --build build -j"$jobs" && cmake --install build) >"$work/build.log" 2>&1 ||
  die "libpng's build failed (see $work/build.log)"
[ -f "$prefix/lib/libpng16.a" ] || die "the build made no $prefix/lib/libpng16.a"

echo "zlib $zlib, libpng $png" >"$stamp"
rm -rf "$prefix.work"
echo "web-png: zlib and libpng built into $prefix in $(($(date +%s) - started)) s"

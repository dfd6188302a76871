#!/bin/sh
# Builds libopenmpt for the web from Debian's own source, at the version the native build links, so that the
# browser's samples are the native program's. Usage: scripts/web-openmpt.sh [PREFIX]
# PREFIX defaults to build/web-deps/libopenmpt-<version>; it gets lib/libopenmpt.a and include/.
#
# The source comes through scripts/web-deb-source.sh. A prefix already complete is left as it is.
set -eu

die() { echo "web-openmpt: $*" >&2; exit 1; }

version=$(dpkg-query -W -f='${Version}' libopenmpt-dev 2>/dev/null) || true
[ -n "$version" ] || die "libopenmpt-dev is not installed, so there is no native version to match (make deps)"
upstream=${version#*:}
upstream=${upstream%-*}

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/web-deps/libopenmpt-$upstream}
case $prefix in /*) ;; *) prefix=$(pwd)/$prefix ;; esac

stamp=$prefix/.complete
if [ -f "$stamp" ] && [ -f "$prefix/lib/libopenmpt.a" ] && [ -f "$prefix/include/libopenmpt/libopenmpt.h" ]; then
  echo "web-openmpt: libopenmpt $upstream already built in $prefix"
  exit 0
fi

for tool in emconfigure emmake emcc; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found (package emscripten)"
done

# emcc's JS tools need Debian's node modules (acorn) and its python, whatever else is first on PATH.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

work=$prefix.work
started=$(date +%s)
"$root/scripts/web-deb-source.sh" libopenmpt-dev "$work" >/dev/null

# --host: configure would otherwise run its test programs, and its config.sub does not know emscripten.
# Every optional library and program is off: the worklet needs only the module player itself.
echo "web-openmpt: configuring with emscripten"
(cd "$work/src/tree" && emconfigure ./configure --host=x86_64-pc-linux-gnu --prefix="$prefix" \
  --disable-shared --enable-static \
  --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-portaudio \
  --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac --without-zlib \
  --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
  CFLAGS="-O3 -ffp-contract=off" CXXFLAGS="-O3 -ffp-contract=off") >"$work/configure.log" 2>&1 ||
  die "configure failed (see $work/configure.log)"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
echo "web-openmpt: compiling with emmake make -j$jobs (two minutes or so); log in $work/make.log"
(cd "$work/src/tree" && emmake make -j"$jobs") >"$work/make.log" 2>&1 &
make_pid=$!
while kill -0 "$make_pid" 2>/dev/null; do
  sleep 10
  kill -0 "$make_pid" 2>/dev/null || break
  done_count=$(find "$work/src/tree" -name '*.lo' | wc -l)
  echo "web-openmpt: ... $done_count objects compiled"
done
wait "$make_pid" || die "the build failed (see the end of $work/make.log)"

(cd "$work/src/tree" && emmake make install) >"$work/install.log" 2>&1 ||
  die "make install failed (see $work/install.log)"
[ -f "$prefix/lib/libopenmpt.a" ] || die "the build made no $prefix/lib/libopenmpt.a"

echo "$version" >"$stamp"
rm -rf "$work"
echo "web-openmpt: libopenmpt $upstream built into $prefix in $(($(date +%s) - started)) s"

#!/bin/sh
# Builds zlib and libpng for the web from Debian's own source, at the versions the native build links, so
# that the browser's PNGs come from the one PNG writer the native program has (src/host/record/png.cpp).
# Usage: scripts/web-png.sh
#
# They go into a prefix of the cache outside the checkout (scripts/deps-cache.sh), keyed by the installed
# versions, emcc's and RECIPE (raised when a library is built another way): lib/libz.a, lib/libpng16.a and
# include/. The prefix is what goes to standard output (the progress to standard error); one already
# complete is used without asking the archive. The sources come through scripts/debian-apt.sh, with its
# lists in $MODE13_WEB_APT when the caller shares them between the web's libraries (scripts/web-build.sh).
set -eu

die() { echo "web-png: $*" >&2; exit 1; }
[ $# -eq 0 ] || die "usage: scripts/web-png.sh"
RECIPE=1

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck disable=SC1091
. "$root/scripts/web-tools.sh"
web_tools_ready emconfigure emmake emcmake

# shellcheck disable=SC1091
. "$root/scripts/debian-apt.sh"
# shellcheck disable=SC1091
. "$root/scripts/deps-cache.sh"
debsrc_installed_source zlib1g-dev
key="$debsrc_source $debsrc_source_version"
debsrc_installed_source libpng-dev
deps_cache_prefix web-png "emcc$(emcc -dumpversion)-r$RECIPE" \
  "$(echo "$key"; echo "$debsrc_source $debsrc_source_version"; emcc --version | head -n 1)"
prefix=$deps_prefix

if [ -f "$prefix/.complete" ] && [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libpng16.a" ]; then
  deps_cache_prune web-png
  echo "$prefix"
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
started=$(date +%s)
work=$prefix/.work
rm -rf "$work"
mkdir -p "$work"
echo "web-png: fetching the sources of zlib and libpng" >&2
debsrc_init "${MODE13_WEB_APT:-$work/apt}"

debsrc_installed zlib1g-dev "$work/zlib" "$work/zlib-fetch.log"
zlib=$debsrc_version
echo "web-png: compiling zlib $zlib with emscripten" >&2
(cd "$work/zlib" && CFLAGS="-O3" emconfigure ./configure --static --prefix="$prefix" &&
  emmake make -j"$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 ||
  die "zlib's build failed (see $work/zlib.log)"

debsrc_installed libpng-dev "$work/libpng" "$work/libpng-fetch.log"
png=$debsrc_version
echo "web-png: compiling libpng $png with emscripten" >&2
# The library alone: no shared one, no tests or tools, no processor-specific code.
(cd "$work/libpng" && emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" &&
  cmake --build build -j"$jobs" && cmake --install build) >"$work/libpng.log" 2>&1 ||
  die "libpng's build failed (see $work/libpng.log)"
[ -f "$prefix/lib/libpng16.a" ] || die "the build made no $prefix/lib/libpng16.a"

echo "zlib $zlib, libpng $png" >"$prefix/.complete"
rm -rf "$work"
deps_cache_prune web-png
echo "web-png: zlib and libpng built into $prefix in $(($(date +%s) - started)) s" >&2
echo "$prefix"

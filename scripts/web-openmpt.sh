#!/bin/sh
# Builds libopenmpt for the web from Debian's own source, at the version the native build links, so that the
# browser's samples are the native program's. Usage: scripts/web-openmpt.sh
#
# It goes into a prefix of the cache outside the checkout (scripts/deps-cache.sh), keyed by the installed
# version, emcc's and RECIPE (raised when the library is built another way): lib/libopenmpt.a and include/.
# The prefix is what goes to standard output (the progress to standard error); one already complete is used
# without asking the archive. The source comes through scripts/debian-apt.sh, with its lists in
# $MODE13_WEB_APT when the caller shares them between the web's libraries (scripts/web-build.sh).
set -eu

die() { echo "web-openmpt: $*" >&2; exit 1; }
[ $# -eq 0 ] || die "usage: scripts/web-openmpt.sh"
RECIPE=1

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck disable=SC1091
. "$root/scripts/web-tools.sh"
web_tools_ready emconfigure emmake

# shellcheck disable=SC1091
. "$root/scripts/debian-apt.sh"
# shellcheck disable=SC1091
. "$root/scripts/deps-cache.sh"
debsrc_installed_source libopenmpt-dev
deps_cache_prefix web-libopenmpt "emcc$(emcc -dumpversion)-r$RECIPE" \
  "$(echo "$debsrc_source $debsrc_source_version"; emcc --version | head -n 1)"
prefix=$deps_prefix

if [ -f "$prefix/.complete" ] && [ -f "$prefix/lib/libopenmpt.a" ] &&
  [ -f "$prefix/include/libopenmpt/libopenmpt.h" ]; then
  deps_cache_prune web-libopenmpt
  echo "$prefix"
  exit 0
fi

work=$prefix/.work
started=$(date +%s)
rm -rf "$work"
mkdir -p "$work"
echo "web-openmpt: fetching the source of $debsrc_source $debsrc_source_version" >&2
debsrc_init "${MODE13_WEB_APT:-$work/apt}"
debsrc_installed libopenmpt-dev "$work/tree" "$work/fetch.log"
tree=$work/tree

# --host: configure would otherwise run its test programs, and its config.sub does not know emscripten.
# Every optional library and program is off: the worklet needs only the module player itself.
echo "web-openmpt: configuring with emscripten" >&2
(cd "$tree" && emconfigure ./configure --host=x86_64-pc-linux-gnu --prefix="$prefix" \
  --disable-shared --enable-static \
  --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-portaudio \
  --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac --without-zlib \
  --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
  CFLAGS="-O3 -ffp-contract=off" CXXFLAGS="-O3 -ffp-contract=off") >"$work/configure.log" 2>&1 ||
  die "configure failed (see $work/configure.log)"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
echo "web-openmpt: compiling with emmake make -j$jobs (two minutes or so); log in $work/make.log" >&2
(cd "$tree" && emmake make -j"$jobs") >"$work/make.log" 2>&1 &
make_pid=$!
while kill -0 "$make_pid" 2>/dev/null; do
  sleep 10
  kill -0 "$make_pid" 2>/dev/null || break
  done_count=$(find "$tree" -name '*.lo' | wc -l)
  echo "web-openmpt: ... $done_count objects compiled" >&2
done
wait "$make_pid" || die "the build failed (see the end of $work/make.log)"

(cd "$tree" && emmake make install) >"$work/install.log" 2>&1 ||
  die "make install failed (see $work/install.log)"
[ -f "$prefix/lib/libopenmpt.a" ] || die "the build made no $prefix/lib/libopenmpt.a"

echo "$debsrc_version" >"$prefix/.complete"
rm -rf "$work"
deps_cache_prune web-libopenmpt
echo "web-openmpt: libopenmpt $debsrc_version built into $prefix in $(($(date +%s) - started)) s" >&2
echo "$prefix"

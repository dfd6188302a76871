#!/bin/sh
# Builds libopenmpt for the web from Debian's own source, at the version the native build links, so that the
# browser's samples are the native program's. Usage: scripts/web-openmpt.sh [PREFIX]
# PREFIX defaults to build/web-deps/libopenmpt-<version>; it gets lib/libopenmpt.a and include/.
#
# The source comes through an apt configuration of this build's own (its sources file, its lists, its cache),
# so the system's apt is neither read for sources nor changed. A prefix already complete is left as it is.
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

for tool in emconfigure emmake emcc dpkg-source apt-get; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found (packages emscripten, dpkg-dev, apt)"
done

# emcc's JS tools need Debian's node modules (acorn) and its python, whatever else is first on PATH.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

work=$prefix.work
rm -rf "$work"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# The suite is the one the system runs; deb-src is what apt-get source needs and what the system may not list.
# shellcheck disable=SC1091
suite=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || suite=bookworm
cat >"$work/apt/sources.list.d/debian.sources" <<EOF
Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF

apt_opts="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$work/apt/sources.list.d
-o Dir::State::Lists=$work/apt/lists -o Dir::Cache=$work/apt/cache -o Debug::NoLocking=1"

started=$(date +%s)
echo "web-openmpt: fetching the package lists of Debian $suite (sources included)"
# shellcheck disable=SC2086
# As root, apt warns that it fetches unsandboxed into a folder its own user cannot read: no failure.
if ! apt-get $apt_opts -qq update >"$work/apt-update.log" 2>&1 ||
  grep -qE '^E:|^W: (Failed to fetch|Some index files failed)' "$work/apt-update.log"; then
  die "Debian's archive is unreachable or refused the lists (see $work/apt-update.log)"
fi

echo "web-openmpt: fetching the source of libopenmpt $version"
# shellcheck disable=SC2086
(cd "$work/src" && apt-get $apt_opts -qq source --download-only "libopenmpt=$version") >"$work/apt-source.log" 2>&1 ||
  die "could not fetch the source of libopenmpt $version (see $work/apt-source.log)"

echo "web-openmpt: unpacking it with Debian's patches"
dsc=$(ls "$work/src"/libopenmpt_*.dsc)
(cd "$work/src" && dpkg-source -x "$dsc" tree) >"$work/unpack.log" 2>&1 ||
  die "dpkg-source could not unpack $dsc (see $work/unpack.log)"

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

#!/bin/sh
# The libraries that mode13 needs on another platform, from Debian's own packages.
# Usage: scripts/cross-deps.sh win64|aarch64 [--ffmpeg]
#   win64    with Debian's mingw-w64: SDL2 (SDL2.dll, loaded at run time), libpng, libdeflate and libopenmpt
#            (linked in); zlib is Debian's libz-mingw-w64-dev. With --ffmpeg also an ffmpeg.exe with libx264
#            that has only the codecs, muxers and filters the recordings use (for the recording's test).
#   aarch64  Debian's arm64 packages themselves, unpacked into a root of their own: what mode13 built on an
#            arm64 Debian machine links and runs with (libopenmpt with its own libraries, libpng, zlib,
#            libdeflate, SDL2's headers), for g++-aarch64-linux-gnu and qemu-aarch64.
#
# The upstream versions are pinned below; of each, the newest Debian revision is taken (a security fix
# changes the revision and drops the old one from the archive). Everything goes into one prefix in a cache
# outside the checkout (scripts/deps-cache.sh), keyed by the target, its compiler, the pins and RECIPE (a
# change to how a library is built raises it), so that it is built once and a fresh clone finds it. The
# prefix is what goes to standard output (the progress to standard error); one already complete is used
# without asking the archive.
set -eu

die() { echo "cross-deps: $*" >&2; exit 1; }

# package (Debian source)   the beginning of its Debian version
PINS="libsdl2 2.26.5+dfsg-
libpng1.6 1.6.39-
libdeflate 1.14-
libopenmpt 0.6.9-
zlib 1:1.2.13.dfsg-
x264 2:0.164.3095+gitbaee400-
ffmpeg 7:5.1."
RECIPE=2

usage() { echo "usage: scripts/cross-deps.sh win64|aarch64 [--ffmpeg]" >&2; exit 2; }
target=${1:-}
with_ffmpeg=0
case ${2:-} in
  --ffmpeg) with_ffmpeg=1 ;;
  "") ;;
  *) usage ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
case $target in
  win64)
    triple=x86_64-w64-mingw32 cc=x86_64-w64-mingw32-gcc-posix cxx=x86_64-w64-mingw32-g++-posix
    toolchain=$root/cmake/mingw-w64.cmake
    needs="$cc $cxx $triple-strip $triple-windres"
    [ -f /usr/$triple/include/zlib.h ] || die "zlib for mingw is missing (package libz-mingw-w64-dev; scripts/install-cross-deps.sh win64)"
    ;;
  aarch64)
    [ $with_ffmpeg -eq 0 ] || usage
    triple=aarch64-linux-gnu cc=aarch64-linux-gnu-gcc cxx=aarch64-linux-gnu-g++
    toolchain=$root/cmake/aarch64-linux-gnu.cmake
    needs="$cc $cxx"
    ;;
  *) usage ;;
esac
for tool in $needs make dpkg-source dpkg-deb apt-get sha256sum realpath; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found (scripts/install-cross-deps.sh $target)"
done

# shellcheck disable=SC1091
. "$root/scripts/deps-cache.sh"
deps_cache_prefix "$target" "gcc$($cc -dumpversion)-r$RECIPE" "$(echo "$PINS"; $cc --version | head -n 1)"
prefix=$deps_prefix
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/bin" "$prefix/share/licenses" "$prefix/.stamps"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
started=$(date +%s)
work=$prefix/.work
lists_fetched=0

# Unpacks PACKAGE at its pinned version into $work/PACKAGE and sets $src, $version and $log.
fetch() {
  if [ $lists_fetched -eq 0 ]; then
    echo "cross-deps: fetching the lists of Debian's sources" >&2
    # shellcheck disable=SC1091
    . "$root/scripts/debian-apt.sh"
    debsrc_init "$work/apt"
    lists_fetched=1
  fi
  begin=$(echo "$PINS" | awk -v p="$1" '$1 == p { print $2 }')
  versions=$(debsrc_versions "$1" "$begin")
  echo "cross-deps: $target: $1 $begin...: fetching and unpacking its source" >&2
  src=$work/$1
  fetched=$(date +%s)
  # shellcheck disable=SC2086
  debsrc_unpack "$1" "$src" "$work/$1-fetch.log" $versions
  version=$debsrc_version
  log=$work/$1.log
}

# Runs a build step quietly in the source, with its output in a log that a failure points to.
step() {
  what=$1
  shift
  (cd "$src" && "$@") >>"$log" 2>&1 || die "$what failed (see the end of $log)"
}

done_already() { [ -f "$prefix/.stamps/$1" ]; }
finish() {
  echo "$version" >"$prefix/.stamps/$1"
  rm -rf "$src"
  echo "cross-deps: $target: $1 $version ${2:-built} in $(($(date +%s) - fetched)) s" >&2
}

# The library itself, made for this platform's video, sound and events; what mode13 never asks of it is
# left out (joysticks and the like), which also shortens its build.
build_sdl2_dll() {
  done_already libsdl2 && return
  fetch libsdl2
  echo "cross-deps: $target: libsdl2: compiling (two minutes or so on two cores); log in $log" >&2
  step "SDL2's configuration" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF
  step "SDL2's build" cmake --build build -j"$jobs"
  step "SDL2's installation" cmake --install build
  $triple-strip --strip-unneeded "$prefix/bin/SDL2.dll"
  cp "$src/LICENSE.txt" "$prefix/share/licenses/SDL2.txt"
  finish libsdl2
}

# What an arm64 Debian machine would install for building mode13 (libsdl2-dev's headers alone: SDL is
# loaded at run time, and never by the headless show), each checked against its pin.
unpack_arm64() {
  done_already arm64 && [ -d "$prefix/sysroot/usr" ] && return
  echo "cross-deps: $target: fetching the lists of Debian's arm64 packages" >&2
  # shellcheck disable=SC1091
  . "$root/scripts/debian-apt.sh"
  debsrc_init "$work/apt" arm64
  fetched=$(date +%s)
  debsrc_binaries "$prefix/sysroot" "$work/arm64.log" libopenmpt-dev libopenmpt0 libmpg123-dev libmpg123-0 libogg-dev \
    libogg0 libvorbis-dev libvorbis0a libvorbisenc2 libvorbisfile3 libpng-dev libpng16-16 zlib1g-dev zlib1g \
    libdeflate-dev libdeflate0 libsdl2-dev
  for pc in libopenmpt:libopenmpt libpng16:libpng1.6 zlib:zlib libdeflate:libdeflate sdl2:libsdl2; do
    file=$prefix/sysroot/usr/lib/$triple/pkgconfig/${pc%%:*}.pc
    [ -f "$file" ] || die "the arm64 packages have no ${pc%%:*}.pc"
    begin=$(echo "$PINS" | awk -v p="${pc#*:}" '$1 == p { print $2 }')
    upstream=${begin#*:}
    upstream=${upstream%-}
    upstream=${upstream%+dfsg}
    grep -q "^Version: ${upstream%.dfsg}" "$file" || die "arm64's ${pc%%:*} is not version $upstream ($(grep ^Version: "$file"))"
  done
  version=$debsrc_suite
  src=$work/none
  finish arm64 unpacked
}

build_libpng() {
  done_already libpng1.6 && return
  fetch libpng1.6
  echo "cross-deps: $target: libpng1.6: compiling; log in $log" >&2
  step "libpng's configuration" ./configure --host=$triple --prefix="$prefix" --disable-shared --enable-static \
    CC=$cc CFLAGS="-O2" CPPFLAGS="-I/usr/$triple/include" LDFLAGS="-L/usr/$triple/lib"
  step "libpng's build" make -j"$jobs" install
  cp "$src/LICENSE" "$prefix/share/licenses/libpng.txt"
  finish libpng1.6
}

build_libdeflate() {
  done_already libdeflate && return
  fetch libdeflate
  echo "cross-deps: $target: libdeflate: compiling; log in $log" >&2
  # Its Makefile names the static library for Microsoft's linker on Windows; mingw's finds the usual name.
  lib=libdeflate.a
  [ "$target" = win64 ] && lib=libdeflatestatic.lib
  step "libdeflate's build" make -j"$jobs" CC=$cc AR=$triple-ar DISABLE_SHARED=1 CFLAGS="-O2" $lib
  install -m644 "$src/$lib" "$prefix/lib/libdeflate.a"
  install -m644 "$src/libdeflate.h" "$prefix/include/"
  sed -e "s|@PREFIX@|$prefix|; s|@LIBDIR@|$prefix/lib|; s|@INCDIR@|$prefix/include|; s|@VERSION@|${version%-*}|" \
    "$src/libdeflate.pc.in" >"$prefix/lib/pkgconfig/libdeflate.pc"
  cp "$src/COPYING" "$prefix/share/licenses/libdeflate.txt"
  finish libdeflate
}

# The module player alone, as the web build has it; -ffp-contract=off as everywhere in mode13.
build_libopenmpt() {
  done_already libopenmpt && return
  fetch libopenmpt
  echo "cross-deps: $target: libopenmpt: compiling (the longest, five minutes or so on two cores); log in $log" >&2
  step "libopenmpt's configuration" ./configure --host=$triple --prefix="$prefix" --disable-shared --enable-static \
    --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-portaudio \
    --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac --without-zlib \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    CC=$cc CXX=$cxx CFLAGS="-O2 -ffp-contract=off" CXXFLAGS="-O2 -ffp-contract=off"
  step "libopenmpt's build" make -j"$jobs"
  step "libopenmpt's installation" make install
  cp "$src/LICENSE" "$prefix/share/licenses/libopenmpt.txt"
  finish libopenmpt
}

build_x264() {
  done_already x264 && return
  fetch x264
  echo "cross-deps: $target: x264: compiling; log in $log" >&2
  asm=""
  command -v nasm >/dev/null 2>&1 || asm=--disable-asm
  step "x264's configuration" env CC=$cc ./configure --host=$triple --cross-prefix=$triple- --prefix="$prefix" \
    --bit-depth=8 --chroma-format=420 --enable-static --disable-cli --disable-opencl --disable-avs --disable-swscale --disable-lavf --disable-ffms \
    --disable-gpac --disable-lsmash $asm
  step "x264's build" make -j"$jobs"
  step "x264's installation" make install-lib-static
  cp "$src/COPYING" "$prefix/share/licenses/x264.txt"
  finish x264
}

# What the recordings ask of ffmpeg (src/host/record/ffmpeg_args.cpp): raw picture and f32le sound read from
# pipes, and the chapters' metadata text from another; FFV1 and FLAC into Matroska, or H.264 (libx264) and
# AAC into MP4; the scale, pad and setsar filters, and the conversions ffmpeg puts in by itself. Nothing
# found on the build machine by itself.
build_ffmpeg() {
  done_already ffmpeg && return
  build_x264
  fetch ffmpeg
  echo "cross-deps: $target: ffmpeg: compiling (five minutes or so on two cores); log in $log" >&2
  step "ffmpeg's configuration" env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" ./configure \
    --prefix="$prefix" --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=$triple- \
    --cc=$cc --cxx=$cxx --pkg-config=pkg-config --pkg-config-flags=--static \
    --enable-gpl --enable-libx264 --enable-w32threads --disable-autodetect --disable-everything \
    --disable-doc --disable-network --disable-ffplay --disable-ffprobe --disable-avdevice --disable-postproc \
    --enable-protocol=pipe,file --enable-demuxer=rawvideo,pcm_f32le,ffmetadata --enable-decoder=rawvideo,pcm_f32le \
    --enable-encoder=ffv1,flac,libx264,aac --enable-muxer=matroska,mp4 \
    --enable-filter=scale,pad,setsar,format,aformat,aresample,null,anull \
    --extra-ldflags=-static --disable-debug
  step "ffmpeg's build" make -j"$jobs" ffmpeg.exe
  $triple-strip -o "$prefix/bin/ffmpeg.exe" "$src/ffmpeg.exe"
  cp "$src/COPYING.GPLv2" "$prefix/share/licenses/ffmpeg.txt"
  finish ffmpeg
}

ready=$prefix
if [ "$target" = win64 ]; then
  build_sdl2_dll
  build_libpng
  build_libdeflate
  build_libopenmpt
  [ $with_ffmpeg -eq 0 ] || build_ffmpeg
else
  unpack_arm64
  ready=$prefix/sysroot
fi

rm -rf "$work"
deps_cache_prune "$target"
echo "cross-deps: $target: ready in $(($(date +%s) - started)) s" >&2
echo "$ready"

#!/bin/sh
# Installs the Debian packages that the cross builds and their tests need, when any is missing. As
# install-deps.sh. Usage: scripts/install-cross-deps.sh win64|aarch64
#   win64    mingw-w64's compilers (the POSIX thread model, the one with std::thread), its zlib, nasm (x264's
#            assembly, for the test's ffmpeg.exe), wine64 and Xvfb (the tests), dpkg-dev (Debian's sources)
#   aarch64  the ARM cross compiler, qemu-user (to run what it makes), dpkg-dev
set -eu
case ${1:-} in
  win64) packages="gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm wine64 xvfb dpkg-dev" ;;
  aarch64) packages="g++-aarch64-linux-gnu qemu-user dpkg-dev" ;;
  *) echo "usage: scripts/install-cross-deps.sh win64|aarch64" >&2; exit 2 ;;
esac
# shellcheck disable=SC2086
exec "$(dirname "$0")/install-deps.sh" "packages for the $1 build" $packages

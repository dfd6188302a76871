#!/bin/sh
# Installs the Debian packages that the web build and its tests need, when any is missing: emscripten (the
# compiler, with its own clang and binaryen), chromium (the tests' browser), dpkg-dev (dpkg-source, for
# libopenmpt's Debian source), nodejs and npm (the tests, and emscripten's JS tools). As install-deps.sh.
set -eu

packages="emscripten chromium dpkg-dev"
# A node and an npm from outside Debian (on PATH before it) serve as well as Debian's.
command -v node >/dev/null 2>&1 || packages="$packages nodejs"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
# shellcheck disable=SC2086
exec "$(dirname "$0")/install-deps.sh" "packages for the web build" $packages

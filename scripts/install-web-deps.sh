#!/bin/sh
# Installs the Debian packages that the web build and its tests need, when any is missing: emscripten (the
# compiler, with its own clang and binaryen), chromium (the tests' browser), dpkg-dev (dpkg-source, for
# libopenmpt's Debian source), nodejs and npm (the tests, and emscripten's JS tools). As install-deps.sh.
set -eu

packages="emscripten chromium dpkg-dev nodejs npm"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done
# A node and an npm from outside Debian (on PATH before it) serve as well as Debian's.
case "$missing" in *" nodejs"*) command -v node >/dev/null 2>&1 && missing=$(echo "$missing" | sed 's/ nodejs//') ;; esac
case "$missing" in *" npm"*) command -v npm >/dev/null 2>&1 && missing=$(echo "$missing" | sed 's/ npm//') ;; esac
[ -z "$missing" ] && exit 0

echo "mode13: installing missing packages for the web build:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt_get="apt-get"
elif command -v sudo >/dev/null 2>&1; then
  apt_get="sudo apt-get"
else
  echo "mode13: run as root: apt-get update && apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$apt_get update -qq
# shellcheck disable=SC2086
$apt_get install -y -qq --no-install-recommends $missing >/dev/null

#!/bin/sh
# Installs the Debian packages that building, running, testing and packaging mode13 need, when any is
# missing (dpkg-dev for the package's dependencies, lintian, desktop-file-utils and man-db to check it).
# As root it uses apt-get; otherwise sudo; without either it prints the command to run and stops.
# With arguments it installs other packages: the first names what they are ("packages for the web build"),
# the rest are the packages.
set -eu

what="packages"
[ $# -gt 0 ] && what="$1" && shift
packages="build-essential cmake pkg-config zlib1g-dev libdeflate-dev libpng-dev googletest libgtest-dev libgmock-dev
libbenchmark-dev libsdl2-dev libopenmpt-dev openmpt123 ffmpeg xvfb xdotool x11-apps imagemagick sox tmux
time dpkg-dev lintian desktop-file-utils man-db mandoc appstream librsvg2-bin clang-14 libclang-rt-14-dev llvm-14"
[ $# -gt 0 ] && packages="$*"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "mode13: installing missing $what:$missing" >&2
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

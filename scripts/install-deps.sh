#!/bin/sh
# Installs the Debian packages that building, running, testing and packaging mode13 need, when any is
# missing (dpkg-dev for the package's dependencies, lintian, desktop-file-utils and man-db to check it).
# As root it uses apt-get; otherwise sudo; without either it prints the command to run and stops.
# With arguments it installs other packages: the first names what they are ("packages for the web build"),
# the rest are the packages.
#
# Another package manager at work (an apt-get, unattended-upgrades) holds the locks apt-get needs: the script
# waits for it, saying so once, for MODE13_APT_LOCK_WAIT seconds at most (300 by default), and then tries.
# Whatever stops it, its last line says in one line that the packages could not be installed.
set -eu

what="packages"
[ $# -gt 0 ] && what="$1" && shift
packages="build-essential cmake pkg-config zlib1g-dev libdeflate-dev libpng-dev googletest libgtest-dev libgmock-dev
libbenchmark-dev libsdl2-dev libopenmpt-dev openmpt123 ffmpeg xvfb xdotool x11-apps openbox imagemagick sox tmux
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

wait_limit=${MODE13_APT_LOCK_WAIT:-300}
case $wait_limit in '' | *[!0-9]*) wait_limit=300 ;; esac
started=$(date +%s)
said_waiting=""

cannot_install() {
  echo "mode13: could not install the missing $what:$missing ($1)" >&2
  exit 1
}

# Runs apt-get with these arguments, its standard output unseen; again every second while another package
# manager holds one of the locks it needs. (apt-get's own DPkg::Lock::Timeout covers dpkg's lock alone, not
# the package lists' that `update` takes nor the download cache's.) A failure of any other kind is shown as
# apt-get told it.
run_apt_get() {
  while :; do
    # shellcheck disable=SC2086
    if said=$($apt_get "$@" 2>&1 >/dev/null); then
      [ -z "$said" ] || printf '%s\n' "$said" >&2
      return 0
    fi
    case $said in
      *"Could not get lock"* | *"Unable to acquire the dpkg frontend lock"* | *"Unable to lock"*) ;;
      *)
        [ -z "$said" ] || printf '%s\n' "$said" >&2
        cannot_install "apt-get $1 failed"
        ;;
    esac
    if [ $(($(date +%s) - started)) -ge "$wait_limit" ]; then
      printf '%s\n' "$said" >&2
      cannot_install "another package manager kept its lock for ${wait_limit} s; try again once it is done"
    fi
    if [ -z "$said_waiting" ]; then
      echo "mode13: another package manager is at work; waiting for its lock (${wait_limit} s at most)" >&2
      said_waiting=1
    fi
    sleep 1
  done
}

run_apt_get update -qq
# shellcheck disable=SC2086
run_apt_get install -y -qq --no-install-recommends $missing

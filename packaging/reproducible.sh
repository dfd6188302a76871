#!/bin/sh
# Checks that the last commit gives the same Debian package and the same source tarball, byte for byte,
# from two clones in different folders built one after the other (the second under another umask and
# time zone): prints the SHA-256 of each artefact from both and exits 1 if any differs.
# Run as: packaging/reproducible.sh [WORK]   (WORK: where the clones go; a new temporary folder by default,
# removed afterwards). JOBS, if set, is passed to make.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$here" rev-parse HEAD)
version=$(sed -n 's/^project(mode13 VERSION \([^ )]*\).*/\1/p' "$here/CMakeLists.txt")
if [ $# -gt 0 ]; then
  work=$1
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
jobs=${JOBS:+JOBS=$JOBS}

build() {  # build FOLDER: a clone of the commit in FOLDER, its package and its tarball made there
  git clone -q "$here" "$1"
  git -C "$1" checkout -q --detach "$commit"
  make -C "$1" package $jobs >"$1.log" 2>&1 && make -C "$1" dist >>"$1.log" 2>&1 ||
    { echo "reproducible.sh: the build in $1 failed; see $1.log" >&2; exit 1; }
}
one=$work/one/mode13
two=$work/two/somewhere/else/mode13-src
mkdir -p "$(dirname "$one")" "$(dirname "$two")"
build "$one"
(umask 077 && TZ=Pacific/Kiritimati build "$two")

status=0
for artefact in "mode13_${version}_amd64.deb" "mode13-$version.tar.gz"; do
  a=$(sha256sum "$one/build/$artefact" | cut -d' ' -f1)
  b=$(sha256sum "$two/build/$artefact" | cut -d' ' -f1)
  verdict=same
  [ "$a" = "$b" ] || { verdict=DIFFERENT; status=1; }
  printf '%s\n  %s  %s\n  %s  %s\n  %s\n' "$artefact" "$a" "$one" "$b" "$two" "$verdict"
done
exit $status

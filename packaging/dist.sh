#!/bin/sh
# make dist: BUILD/mode13-VERSION.tar.gz, the source as the last commit holds it (tracked files only: no
# .git, no build output, no node_modules) under mode13-VERSION/, with packaging/source-date-epoch so
# that a build from it dates its package as a checkout would. The same commit gives the same bytes
# wherever and whenever it is made: members in name order, owned by root, modes rw-r--r-- or rwxr-xr-x,
# each dated SOURCE_DATE_EPOCH (the commit's date unless set), compressed with no name or time inside.
# Run as: packaging/dist.sh BUILD
set -eu
export LC_ALL=C
build=${1:?usage: packaging/dist.sh BUILD}
cd "$(dirname "$0")/.."
if ! top=$(git rev-parse --show-toplevel 2>/dev/null) || [ "$(cd "$top" && pwd -P)" != "$(pwd -P)" ]; then
  echo "mode13: make dist needs the project's git checkout (this is not one)" >&2
  exit 1
fi
version=$(sed -n 's/^project(mode13 VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "mode13: no version in CMakeLists.txt" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
case $epoch in '' | *[!0-9]*) echo "mode13: SOURCE_DATE_EPOCH is not a number of seconds: $epoch" >&2; exit 1 ;; esac
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "mode13: the tarball holds the last commit; the changes not committed are left out" >&2
fi

name=mode13-$version
mkdir -p "$build"
out=$(cd "$build" && pwd)/$name.tar.gz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git archive --format=tar --prefix="$name/" HEAD | tar -x -C "$work"
echo "$epoch" >"$work/$name/packaging/source-date-epoch"
tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mode='u=rwX,go=rX' \
  --mtime="@$epoch" -C "$work" -cf - "$name" | gzip -9 -n >"$out.part"
mv "$out.part" "$out"
echo "$out"

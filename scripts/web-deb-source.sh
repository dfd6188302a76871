#!/bin/sh
# Fetches the Debian source of a package at the version this system has installed, with Debian's patches
# applied, into WORK/tree: for the web build's libraries, built with emscripten from the same source as the
# native build links, so that the browser computes what the native program does.
# Usage: scripts/web-deb-source.sh BINARY_PACKAGE WORK   (prints the version fetched)
#
# The source comes through an apt configuration of this build's own (its sources file, its lists, its cache),
# so the system's apt is neither read for sources nor changed.
set -eu

die() { echo "web-deb-source: $*" >&2; exit 1; }
[ $# -eq 2 ] || die "usage: scripts/web-deb-source.sh BINARY_PACKAGE WORK"
package=$1
work=$2

version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null) || true
[ -n "$version" ] || die "$package is not installed, so there is no native version to match (make deps)"
source=$(dpkg-query -W -f='${source:Package}' "$package")

for tool in dpkg-source apt-get; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found (packages dpkg-dev, apt)"
done

rm -rf "$work"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# The suite is the one the system runs; deb-src is what apt-get source needs and what the system may not list.
# shellcheck disable=SC1091
suite=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || suite=bookworm
cat >"$work/apt/sources.list.d/debian.sources" <<SOURCES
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
SOURCES

apt_opts="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$work/apt/sources.list.d
-o Dir::State::Lists=$work/apt/lists -o Dir::Cache=$work/apt/cache -o Debug::NoLocking=1"

echo "web-deb-source: fetching the package lists of Debian $suite (sources included)" >&2
# shellcheck disable=SC2086
# As root, apt warns that it fetches unsandboxed into a folder its own user cannot read: no failure.
if ! apt-get $apt_opts -qq update >"$work/apt-update.log" 2>&1 ||
  grep -qE '^E:|^W: (Failed to fetch|Some index files failed)' "$work/apt-update.log"; then
  die "Debian's archive is unreachable or refused the lists (see $work/apt-update.log)"
fi

echo "web-deb-source: fetching the source of $source $version" >&2
# The archive keeps only the newest revision of each package: one the system has not upgraded to yet is
# taken when it is of the same upstream version (a Debian revision only patches, here security fixes).
# shellcheck disable=SC2086
if ! (cd "$work/src" && apt-get $apt_opts -qq source --download-only "$source=$version") >"$work/apt-source.log" 2>&1; then
  upstream=${version#*:}
  upstream=${upstream%-*}
  # shellcheck disable=SC2086
  (cd "$work/src" && apt-get $apt_opts -qq source --download-only "$source") >>"$work/apt-source.log" 2>&1 ||
    die "could not fetch the source of $source $version (see $work/apt-source.log)"
  case $(ls "$work/src"/*.dsc) in
    *_"$upstream"-*.dsc) echo "web-deb-source: $version is no longer in the archive: $(ls "$work/src"/*.dsc | sed 's|.*/||')" >&2 ;;
    *) die "the archive's $source is not of the upstream version $upstream (see $work/src)" ;;
  esac
fi

dsc=$(ls "$work/src"/*.dsc)
(cd "$work/src" && dpkg-source -x "$dsc" tree) >"$work/unpack.log" 2>&1 ||
  die "dpkg-source could not unpack $dsc (see $work/unpack.log)"
echo "$version"

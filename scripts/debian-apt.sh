# Debian's archive through an apt configuration of our own (its sources file, its lists, its cache, no
# record of what is installed), so that the system's apt is neither read nor changed. Sourced by the
# scripts that build a library from Debian's source or unpack another architecture's packages
# (cross-deps.sh, web-openmpt.sh, web-png.sh); each sets `die` first.
#
#   debsrc_init DIR [ARCH]       sets the configuration up in DIR and fetches the lists: of the sources, or
#                                of ARCH's packages; those of the same sources fetched into DIR in the last
#                                hour are kept, so that the scripts of one build can share them
#   debsrc_binaries DEST LOG PACKAGE[=VERSION]...
#                                fetches those packages of ARCH and unpacks them into DEST, a root of their
#                                own whose absolute links are made to point inside it
#   debsrc_versions PACKAGE BEGIN
#                                the versions of PACKAGE whose Debian version begins with BEGIN, newest first
#   debsrc_unpack PACKAGE DEST LOG VERSION...
#                                fetches the first of those versions that the archive serves and unpacks it
#                                into DEST with Debian's patches; sets debsrc_version
#   debsrc_installed BINARY DEST LOG
#                                the same for the source of the installed package BINARY: at its installed
#                                version, else at the newest revision of the same upstream version
#   debsrc_installed_source BINARY
#                                sets debsrc_source and debsrc_source_version, those of the installed BINARY

debsrc_init() {
  debsrc_dir=$1
  types=deb-src arch_line="" arch_opts=""
  if [ -n "${2:-}" ]; then
    types=deb arch_line="Architectures: $2"
    arch_opts="-o APT::Architecture=$2 -o APT::Architectures=$2 -o Dir::State::status=/dev/null"
  fi
  mkdir -p "$debsrc_dir/sources.list.d" "$debsrc_dir/lists/partial" "$debsrc_dir/cache/archives/partial"
  # The suite is the one the system runs; deb-src is what apt-get source needs and what the system may not list.
  # shellcheck disable=SC1091
  debsrc_suite=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
  [ -n "$debsrc_suite" ] || debsrc_suite=bookworm
  cat >"$debsrc_dir/sources.list.d/debian.sources" <<EOF
Types: $types
URIs: http://deb.debian.org/debian
Suites: $debsrc_suite $debsrc_suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
$arch_line

Types: $types
URIs: http://deb.debian.org/debian-security
Suites: $debsrc_suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
$arch_line
EOF
  debsrc_opts="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$debsrc_dir/sources.list.d
-o Dir::State::Lists=$debsrc_dir/lists -o Dir::Cache=$debsrc_dir/cache -o Debug::NoLocking=1 $arch_opts"
  if [ -n "$(find "$debsrc_dir/fetched" -mmin -60 2>/dev/null)" ] &&
    cmp -s "$debsrc_dir/fetched" "$debsrc_dir/sources.list.d/debian.sources"; then
    return 0
  fi
  rm -f "$debsrc_dir/fetched"
  # As root, apt warns that it fetches unsandboxed into a folder its own user cannot read: no failure.
  # shellcheck disable=SC2086
  if ! apt-get $debsrc_opts -qq update >"$debsrc_dir/update.log" 2>&1 ||
    grep -qE '^E:|^W: (Failed to fetch|Some index files failed)' "$debsrc_dir/update.log"; then
    die "Debian's archive is unreachable or refused the lists (see $debsrc_dir/update.log)"
  fi
  cp "$debsrc_dir/sources.list.d/debian.sources" "$debsrc_dir/fetched"
}

debsrc_versions() {
  left=""
  # shellcheck disable=SC2086
  for v in $(apt-cache $debsrc_opts showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u); do
    case $v in "$2"*) left="$left $v" ;; esac
  done
  [ -n "$left" ] || die "Debian $debsrc_suite has no source of $1 at a version $2..."
  while [ -n "$left" ]; do
    newest="" rest=""
    for v in $left; do
      if [ -z "$newest" ]; then
        newest=$v
      elif dpkg --compare-versions "$v" gt "$newest"; then
        rest="$rest $newest" newest=$v
      else
        rest="$rest $v"
      fi
    done
    echo "$newest"
    left=$rest
  done
}

# A mirror can list a revision before it serves its files, so an older one of the same pin is the fallback.
debsrc_unpack() {
  package=$1 dest=$2 log=$3
  shift 3
  : >"$log"
  for v in "$@"; do
    rm -rf "$dest" "$dest.fetch"
    mkdir -p "$dest.fetch"
    # shellcheck disable=SC2086
    if (cd "$dest.fetch" && apt-get $debsrc_opts -qq source --download-only "$package=$v") >>"$log" 2>&1; then
      (cd "$dest.fetch" && dpkg-source -x ./*.dsc "$dest") >>"$log" 2>&1 ||
        die "dpkg-source could not unpack $package $v (see $log)"
      rm -rf "$dest.fetch"
      debsrc_version=$v
      return 0
    fi
  done
  die "could not fetch the source of $package at $* (see $log)"
}

debsrc_binaries() {
  dest=$1 log=$2
  shift 2
  rm -rf "$dest.fetch"
  mkdir -p "$dest" "$dest.fetch"
  # shellcheck disable=SC2086
  (cd "$dest.fetch" && apt-get $debsrc_opts -qq download "$@") >"$log" 2>&1 ||
    die "could not fetch the packages $* (see $log)"
  for deb in "$dest.fetch"/*.deb; do
    dpkg-deb -x "$deb" "$dest" 2>>"$log" || die "dpkg-deb could not unpack $deb (see $log)"
  done
  rm -rf "$dest.fetch"
  # A development link such as libz.so points at /lib/...: at the same place inside this root instead.
  find "$dest" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$dest$(readlink "$link")")" "$link"
  done
}

debsrc_installed_source() {
  debsrc_source_version=$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null) || true
  [ -n "$debsrc_source_version" ] || die "$1 is not installed, so there is no native version to match (make deps)"
  debsrc_source=$(dpkg-query -W -f='${source:Package}' "$1")
}

# The archive keeps only the newest revision of each package: one the system has not upgraded to yet is
# taken when it is of the same upstream version (a Debian revision only patches, here security fixes).
debsrc_installed() {
  debsrc_installed_source "$1"
  debsrc_others=""
  debsrc_same=$(debsrc_versions "$debsrc_source" "${debsrc_source_version%-*}-") || exit 1
  for v in $debsrc_same; do
    [ "$v" = "$debsrc_source_version" ] || debsrc_others="$debsrc_others $v"
  done
  # shellcheck disable=SC2086
  debsrc_unpack "$debsrc_source" "$2" "$3" "$debsrc_source_version" $debsrc_others
  if [ "$debsrc_version" != "$debsrc_source_version" ]; then
    echo "$(basename "$0" .sh): $debsrc_source $debsrc_source_version is no longer in the archive: $debsrc_version is taken" >&2
  fi
}

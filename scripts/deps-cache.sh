# The cache of the libraries built from Debian's source for another platform (cross-deps.sh) or for the
# browser (web-openmpt.sh, web-png.sh): outside the checkout, so that they are built once and a fresh clone
# finds them: $MODE13_CACHE, else $XDG_CACHE_HOME/mode13, else ~/.cache/mode13. Each target has one prefix
# there, named by what it is built for and keyed by all that goes into it (its compiler, its sources'
# versions, the RECIPE its script raises when a library is built another way). Sourced.
#
#   deps_cache_prefix NAME TAG KEYTEXT
#                                sets deps_cache and deps_prefix, $deps_cache/NAME-TAG-<hash of KEYTEXT>
#   deps_cache_prune NAME        removes NAME's other prefixes: of a compiler, version or recipe no longer used

deps_cache_prefix() {
  deps_cache=${MODE13_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mode13}
  deps_prefix=$deps_cache/$1-$2-$(printf '%s\n' "$3" | sha256sum | cut -c1-12)
}

deps_cache_prune() {
  for old in "$deps_cache/$1"-*; do
    [ "$old" = "$deps_prefix" ] || rm -rf "$old"
  done
}

#!/bin/sh
# Makes the metainfo's screenshots, packaging/screenshots/*.png, from the program's own frames: the
# show's title picture and two scenes, each shown as the window shows it (sharp: three times as wide and
# high by nearest neighbour, then smoothly to 4:3), at 960x720. Needs ImageMagick's convert.
# Run as: packaging/screenshots.sh [BUILD]   (BUILD: the build tree, build/ by default)
set -eu
build=${1:-build}
out=$(dirname "$0")/screenshots
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

status=0
"$build/mode13" --headless --frames "$frames" --trace "$frames/trace" || status=$?
if [ "$status" -ne 1 ]; then
  echo "screenshots.sh: the show did not run to its end (status $status)" >&2
  exit 1
fi

# The frame whose trace line begins with the given two words: its PNG is named for its line.
shot() {
  n=$(awk -v a="$1" -v b="$2" '$1 == a && $2 == b { printf "%05d", NR - 1; exit }' "$frames/trace")
  [ -n "$n" ] || { echo "screenshots.sh: no frame \"$1 $2\" in the trace" >&2; exit 1; }
  convert "$frames/$n.png" -filter point -resize '960x600!' -filter triangle -resize '960x720!' \
    -strip -define png:exclude-chunks=date,time "$out/$3.png"
  echo "$out/$3.png: $1 $2"
}
shot picture untitled.tga title
shot wave_plaid 15 wave-plaid
shot flag_plasma 134 flag-plasma

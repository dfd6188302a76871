#!/bin/sh
# Measures how much faster than real time the show records, for each form: runs mode13 --record on the
# generated data and divides the show's 19 s by the wall time taken. Usage: scripts/record-speed.sh [BUILD]
set -eu
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for form in mkv mp4; do
  start=$(date +%s.%N)
  "$build/mode13" --data "$build/data" --record "$out/show.$form" </dev/null || [ $? -eq 1 ]
  end=$(date +%s.%N)
  echo "$form $start $end" | awk '{ t = $3 - $2; printf "%s: %.2f s for a 19 s show, %.1fx real time\n", $1, t, 19 / t }'
done

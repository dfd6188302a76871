#!/bin/sh
# Plays the whole show from BUILD/data with every output at once (trace, frames, a recording, the WAV), for a
# sanitizer build: any report ends the process with a failure status or leaves text on standard error.
# Usage: scripts/sanitized-show.sh BUILD
set -eu
build=$1
out=$build/sanitized-show
rm -rf "$out"
mkdir -p "$out/frames"
status=0
"$build/mode13" --headless --data "$build/data" --trace "$out/show.trace" --frames "$out/frames" \
  --record "$out/show.mkv" --wav "$out/show.wav" 2>"$out/stderr" || status=$?
failed=0
fail() {
  echo "sanitized show: $*" >&2
  failed=1
}
[ "$status" -eq 0 ] || fail "status $status, not 0 (a complete recording)"
[ ! -s "$out/stderr" ] || { fail "standard error is not empty:"; cat "$out/stderr" >&2; }
lines=$(wc -l <"$out/show.trace" 2>/dev/null || echo 0)
frames=$(find "$out/frames" -name '*.png' | wc -l)
[ "$lines" -gt 0 ] && [ "$frames" -eq "$lines" ] || fail "$lines trace lines but $frames frames"
[ -s "$out/show.mkv" ] || fail "no recording"
[ -s "$out/show.wav" ] || fail "no WAV"
if [ "$failed" -ne 0 ]; then
  echo "sanitized show: the files are in $out"
  echo "sanitized-show: 0 passed, 1 failed"
  exit 1
fi
echo "sanitized show: $lines frames, each in the trace and as a PNG; the MKV and the WAV made"
echo "sanitized-show: 1 passed, 0 failed"

#!/bin/sh
# Runs each fuzz target of a built fuzz tree for SECONDS, from its seeds and the corpus it has grown so far.
# A crash, a leak, a time-out or a sanitizer report fails the run; the input that did it is kept under
# BUILD/artifacts/TARGET/ and its path printed (those of earlier runs move to earlier/ there).
# Usage: fuzz/run.sh BUILD SECONDS
set -u
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Stacks with names and lines in a report.
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

passed=0
failed=0
for target in picture module; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  log=$build/logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  case $target in
    # A picture file is read up to its 64786th byte; a little more is still a picture with a tail.
    picture) extra="-max_len=66000 -len_control=0" ;;
    # The soundtrack is 255552 bytes.
    module) extra="-max_len=262144 -dict=$here/s3m.dict" ;;
  esac
  # What earlier runs kept moves aside, so that what is left after this run is this run's.
  mkdir -p "$artifacts/earlier"
  find "$artifacts" -maxdepth 1 -type f -exec mv {} "$artifacts/earlier/" \;
  status=0
  # shellcheck disable=SC2086
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $extra "$corpus" "$build/seeds/$target" >"$log" 2>&1 || status=$?
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log")
  if [ "$status" -eq 0 ] && [ -n "$done_line" ]; then
    cov=$(echo "$done_line" | sed -E 's/.*(cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*/\1/')
    echo "fuzz $target: ${seconds}s, ${rate} exec/s, $cov, corpus $(ls "$corpus" | wc -l) files in $corpus"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FAILED (status $status); the end of its log ($log):"
    tail -n 40 "$log"
    find "$artifacts" -maxdepth 1 -type f | while read -r f; do
      echo "fuzz $target: the input that failed is kept in $f"
    done
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

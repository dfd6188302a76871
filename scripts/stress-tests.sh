#!/bin/sh
# Runs the whole test suite RUNS times (5 by default) at `make test`'s parallelism while a busy loop of its
# own runs on every core, and says which tests failed in which run: for changes to the player, whose live
# tests must pass on a machine that is never idle. Under `taskset -c 0,1` it loads and tests two cores.
#
#   scripts/stress-tests.sh [RUNS]      BUILD=build (the tree `make build` made), JOBS=$(nproc)
#
# The tree is brought up to date first. Each run's whole output is kept in BUILD/stress/run-N.log. Exit status
# 0 when every run passed. (The packaging tests build the tree again: a source changed during the runs is
# built in the middle of one, and the tests that start meanwhile fail.)
set -eu

runs=${1:-5}
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
case $runs in '' | *[!0-9]* | 0) echo "usage: scripts/stress-tests.sh [RUNS]" >&2; exit 2 ;; esac
[ -f "$build/CTestTestfile.cmake" ] || { echo "stress-tests: no test tree in $build (make build first)" >&2; exit 2; }

cmake --build "$build" -j"$jobs" >/dev/null

logs=$build/stress
mkdir -p "$logs"
load=""
stop_load() {
  # shellcheck disable=SC2086
  [ -z "$load" ] || kill $load 2>/dev/null || true
  load=""
}
trap stop_load EXIT
trap 'stop_load; exit 130' INT
trap 'stop_load; exit 143' TERM

cores=$(nproc)
i=0
while [ "$i" -lt "$cores" ]; do
  sh -c 'while :; do :; done' &
  load="$load $!"
  i=$((i + 1))
done
echo "stress-tests: $runs runs of the suite at -j$jobs, with $cores busy loops beside it"

passed=0
n=1
while [ "$n" -le "$runs" ]; do
  log=$logs/run-$n.log
  rm -f "$build/Testing/Temporary/LastTestsFailed.log"
  started=$(date +%s)
  status=0
  ctest --test-dir "$build" -j"$jobs" --output-on-failure >"$log" 2>&1 || status=$?
  took=$(($(date +%s) - started))
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    line="run $n: passed in $took s"
  else
    failed=""
    if [ -f "$build/Testing/Temporary/LastTestsFailed.log" ]; then
      failed=$(sed 's/^[0-9]*://; s/  *#.*//' "$build/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
    fi
    line="run $n: FAILED in $took s: ${failed:-ctest status $status} (log: $log)"
  fi
  echo "$line"
  n=$((n + 1))
done
stop_load

echo "stress-tests: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]

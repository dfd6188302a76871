# What the cross-platform test scripts (test-aarch64.sh, test-windows.sh) share: named checks, each said as
# it ends, and a closing line that counts them. Sourced; `check_done` exits 1 when any failed.
checks_passed=0
checks_failed=0

# check NAME COMMAND...: runs COMMAND; its output is shown only when it fails.
check() {
  ck_name=$1
  shift
  if ck_out=$("$@" 2>&1); then
    checks_passed=$((checks_passed + 1))
    echo "ok   $ck_name"
  else
    checks_failed=$((checks_failed + 1))
    echo "FAIL $ck_name"
    [ -z "$ck_out" ] || echo "$ck_out" | sed -n '1,20s/^/     /p'
  fi
}

# same_files A B: the two files are byte for byte the same (a missing one is a difference).
same_files() {
  [ -f "$1" ] || { echo "missing: $1"; return 1; }
  [ -f "$2" ] || { echo "missing: $2"; return 1; }
  cmp "$1" "$2"
}

# status_is WANT COMMAND...: COMMAND exits with WANT.
status_is() {
  ck_want=$1
  shift
  ck_got=0
  "$@" >/dev/null 2>&1 || ck_got=$?
  [ "$ck_got" -eq "$ck_want" ] || { echo "exit status $ck_got, not $ck_want"; return 1; }
}

check_done() {
  echo "$checks_passed passed, $checks_failed failed"
  [ "$checks_failed" -eq 0 ]
}

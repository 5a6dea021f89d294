#!/usr/bin/env bash
# Checks scripts/wine-test.sh over the stand-in test program (FakeTestRun.cpp): a run
# passes only with a complete report of passed tests and exit code 0; a program that
# ends in the middle of its run with exit code 0 fails, and the message names it and
# the last test it started.
#
#   tests/scripts/wine_test_check.sh FAKE.exe
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fake=$1
name=$(basename "$fake")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# mode | expected exit status | text the output must hold
cases=(
  "passes|0|[  PASSED  ] 2 tests."
  "dies|1|$name (exit code 0): it wrote no test report: it ended before the end of its run; the last test it started: Fake.Dies"
  "thread-ends|1|$name (exit code 0): it wrote no test report: it ended before the end of its run; the last test it started: Fake.Dies"
  "fails|1|$name (exit code 0): its test report lists failed tests: Fake.Dies"
  "truncated|1|$name (exit code 0): its test report is incomplete"
  "exit-code|3|[  PASSED  ] 2 tests."
)
# The runs are independent: all at once.
for i in "${!cases[@]}"; do
  IFS='|' read -r mode _ _ <<<"${cases[$i]}"
  ( "$root/scripts/wine-test.sh" "$fake" "--fake=$mode" >"$work/$i.log" 2>&1; echo $? >"$work/$i.rc" ) &
done
wait

failed=0
for i in "${!cases[@]}"; do
  IFS='|' read -r mode expected text <<<"${cases[$i]}"
  rc=$(cat "$work/$i.rc")
  if [ "$rc" != "$expected" ] || ! grep -qF -- "$text" "$work/$i.log"; then
    echo "wine_test_check: mode $mode: exit status $rc (expected $expected), or no \"$text\" in:"
    sed 's/^/    /' "$work/$i.log"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "wine_test_check: ${#cases[@]} runs as expected"
exit $failed

#!/usr/bin/env bash
# Runs a GoogleTest program under Wine (scripts/wine-run.sh) and passes only when the
# program itself reported that every test it ran passed, and its exit code is 0.
#
#   scripts/wine-test.sh PROGRAM.exe [test program arguments...]
#
# Under Wine a test program can end in the middle of its run with exit code 0 (Wine
# ends the thread whose write to its server failed, and a process whose last thread
# ended that way exits with 0; an unhandled fault has been seen to do the same). So the
# program writes GoogleTest's XML report, which it does only once the run is over, and
# the run fails when the report is missing, incomplete or lists a failure. The message
# names the program and the last test it started. Runs that start no test (listing,
# help) are passed through unchecked; the report's path is this script's own.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM.exe [ARGS...]" >&2; exit 2; }
program=$1
shift
runner=$here/scripts/wine-run.sh
for arg in "$@"; do
  case $arg in
    --gtest_list_tests | --help | -h | -\? | /\? | --gtest_help) exec "$runner" "$program" "$@" ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/report.xml
# The prefix's drive Z: is the Linux root.
"$runner" "$program" "$@" "--gtest_output=xml:Z:${report//\//\\}" | tee "$work/output.log"
rc=${PIPESTATUS[0]}

problem=$(
  if [ ! -f "$report" ]; then
    echo "it wrote no test report: it ended before the end of its run"
  else
    tr -d '\r' <"$report" | awk '
      /^<testsuites / { root = 1; if ($0 !~ / failures="0"/ || $0 !~ / errors="0"/) bad = 1 }
      /<testcase / {
        name = match($0, / name="[^"]*"/) ? substr($0, RSTART + 7, RLENGTH - 8) : "?"
        suite = match($0, / classname="[^"]*"/) ? substr($0, RSTART + 12, RLENGTH - 13) : "?"
      }
      /<failure|<error/ { failed = failed " " suite "." name; bad = 1 }
      NF { last = $0 }
      END {
        if (!root || last != "</testsuites>") print "its test report is incomplete"
        else if (bad) print "its test report lists failed tests:" (failed == "" ? " (none named)" : failed)
      }'
  fi
)
if [ -n "$problem" ]; then
  last=$(grep -a '^\[ RUN      \]' "$work/output.log" | tail -n 1 | sed 's/^\[ RUN      \] *//' | tr -d '\r')
  echo "wine-test: FAILED: $(basename "$program") (exit code $rc): $problem; the last test it started: ${last:-none}" >&2
  [ "$rc" -ne 0 ] && exit "$rc"
  exit 1
fi
exit "$rc"

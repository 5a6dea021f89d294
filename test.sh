#!/usr/bin/env bash
# Sets up, builds both presets, runs the native tests and then the Wine tests, and
# prints how long each stage took.
set -uo pipefail
cd "$(dirname "$0")"

times=()
stage_start=$SECONDS
stage_done() {
  times+=("$1 $((SECONDS - stage_start)) s")
  stage_start=$SECONDS
}
report_times() {
  local IFS=','
  echo "test.sh: stage times: ${times[*]}; total $SECONDS s"
}

scripts/setup.sh || { echo "test.sh: set-up failed"; exit 1; }
stage_done "set-up"

cmake --preset native >/dev/null && cmake --build --preset native || { echo "test.sh: native build failed"; exit 1; }
stage_done "native build"
cmake --preset mingw >/dev/null && cmake --build --preset mingw || { echo "test.sh: Windows build failed"; exit 1; }
stage_done "Windows build"

rc=0
echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset native || rc=1
stage_done "native tests"
echo "== Windows tests under Wine"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset mingw || rc=1
stage_done "Wine tests"
if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz targets (short runs, fixed seed)"
  scripts/fuzz.sh || rc=1
  stage_done "fuzz"
fi
report_times
exit $rc

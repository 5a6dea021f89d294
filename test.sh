#!/usr/bin/env bash
# Sets up, builds both presets, runs the native tests and then the Wine tests.
set -uo pipefail
cd "$(dirname "$0")"
scripts/setup.sh || { echo "test.sh: set-up failed"; exit 1; }

cmake --preset native >/dev/null && cmake --build --preset native || { echo "test.sh: native build failed"; exit 1; }
cmake --preset mingw >/dev/null && cmake --build --preset mingw || { echo "test.sh: Windows build failed"; exit 1; }

rc=0
echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset native || rc=1
echo "== Windows tests under Wine"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset mingw || rc=1
if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz targets (short runs, fixed seed)"
  scripts/fuzz.sh || rc=1
fi
exit $rc

#!/usr/bin/env bash
# Builds if needed and opens the given files or folders in the viewer under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh"
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target KolaPeek2
args=()
for p in "$@"; do
  args+=("$(WINEPREFIX="$here/.wineprefix" winepath -w "$(realpath "$p")" 2>/dev/null)")
done
exec "$here/scripts/wine-run.sh" "$here/build/mingw/app/KolaPeek2.exe" "${args[@]}"

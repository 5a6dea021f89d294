#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, with an X server.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/.wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$wine" "$@"
fi
exec "$wine" "$@"

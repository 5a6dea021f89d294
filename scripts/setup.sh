#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, idempotently:
# apt packages, the cross-built MinGW libraries, and the project's Wine prefix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-apps fonts-noto-cjk
  libz-mingw-w64-dev zlib1g-dev googletest
  cmake ninja-build make dpkg-dev pkg-config nasm
  clang libclang-rt-14-dev
  imagemagick libopenjp2-tools
)

sudo_=""
[ "$(id -u)" -eq 0 ] || sudo_="sudo"

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$here/scripts/build-deps.sh"

# A project-local Wine prefix, made once.
export WINEPREFIX="$here/.wineprefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix"
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
  # Unmanaged windows: hiding or destroying a managed top-level window costs seconds on Xvfb.
  WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  WINEDEBUG=-all wineserver -w || true
fi

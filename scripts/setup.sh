#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, idempotently:
# apt packages, the cross-built MinGW libraries, and the project's Wine prefix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-apps fonts-wine fonts-ipafont-gothic
  libz-mingw-w64-dev zlib1g-dev googletest
  libpng-dev libgif-dev libjpeg62-turbo-dev libopenjp2-7-dev
  g++ cmake ninja-build make dpkg-dev pkg-config nasm ccache
  clang libclang-rt-14-dev
  imagemagick libopenjp2-tools python3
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
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
fi

# Settings of the prefix, brought up to date in an existing prefix too (the stamp
# names the version of this block).
#  - Unmanaged windows: hiding or destroying a managed top-level window costs seconds
#    on Xvfb.
#  - Fonts: without replacements Wine maps the Japanese faces the program uses to a
#    proportional face without Japanese glyphs. IPAGothic has the metrics of the
#    views' fixed-pitch face; the proportional and UI faces (captions, menus,
#    dialogs) go to IPAPGothic, as Wine's Tahoma has no Japanese and Wine does not
#    link it to a face that has. Marlett draws the caption buttons; Wine does not
#    find it where fonts-wine puts it, so it goes into the prefix's font folder.
#  - No crash dialog: a program that crashes prints its backtrace and ends with an error
#    at once, instead of waiting for a click that no test gives.
settings_stamp="$WINEPREFIX/.kp-settings-4"
if [ ! -f "$settings_stamp" ]; then
  echo "setup: bringing the Wine prefix's settings up to date"
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  reg=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "ＭＳ ゴシック" "MS Gothic" "Courier New"; do printf '"%s"="IPAGothic"\r\n' "$face"; done
    for face in "ＭＳ Ｐゴシック" "MS PGothic" "MS UI Gothic" "Tahoma" "Microsoft Sans Serif" "MS Shell Dlg" \
                "MS Shell Dlg 2" "Segoe UI"; do
      printf '"%s"="IPAPGothic"\r\n' "$face"
    done
  } | { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE; } >"$reg"
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1 || true
  wineserver -w || true
  rm -f "$reg"
  touch "$settings_stamp"
fi

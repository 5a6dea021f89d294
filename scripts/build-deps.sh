#!/usr/bin/env bash
# Cross-builds the static MinGW x86_64 libraries (libjpeg-turbo, OpenJPEG, libpng,
# giflib) from Debian's source packages, patches applied, once per machine: into a
# cache folder outside the clone (KP_CACHE, default ~/.cache/kolapeek2), named after
# this script, the toolchain file, the cross compiler and the Debian versions of the
# library sources, so a new clone of the same sources finds them built. .deps/mingw in
# the clone links to it. --print-key prints that name's key and builds nothing.
# A stamp per library (stamps/PKG, holding the version) skips it next time.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=$here/cmake/mingw-w64.cmake
triple=x86_64-w64-mingw32
jobs=$(nproc)
packages=(libjpeg-turbo openjpeg2 libpng1.6 giflib)

say() { echo "deps: $*"; }
die() { echo "deps: FAILED: $*" >&2; exit 1; }

# Runs a command with its output in a log; on failure shows the log's end and stops.
run() {
  local log=$1; shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    die "$* (full log: $log)"
  fi
}

sudo_=""
[ "$(id -u)" -eq 0 ] || sudo_="sudo"

have_sources() { apt-cache showsrc --only-source giflib 2>/dev/null | grep '^Package:' >/dev/null; }

# deb-src twins of the Debian entries (deb822 files and the one-line list); other
# vendors' repositories carry no sources and would only make apt-get update fail.
enable_sources() {
  local twin=/etc/apt/sources.list.d/kolapeek2-src.sources
  local twin_list=/etc/apt/sources.list.d/kolapeek2-src.list
  local f text="" lines=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$twin" ] || continue
    text+=$(awk 'BEGIN { RS = "" }
      { n = split($0, L, "\n"); deb = 0; debian = 0; off = 0; out = ""
        for (i = 1; i <= n; i++) {
          if (L[i] ~ /^Types:/) { deb = (" " substr(L[i], 7) " ") ~ /[ \t]deb[ \t]/; L[i] = "Types: deb-src" }
          else if (L[i] ~ /^URIs:/ && L[i] ~ /debian/) debian = 1
          else if (L[i] ~ /^Enabled:[ \t]*no/) off = 1
          out = out L[i] "\n" }
        if (deb && debian && !off) printf "%s\n", out }' "$f")$'\n\n'
  done
  if [ -f /etc/apt/sources.list ]; then
    lines=$(sed -nE 's/^[[:space:]]*deb([[:space:]].*debian.*)$/deb-src\1/p' /etc/apt/sources.list)
  fi
  [ -n "${text//[[:space:]]/}" ] || [ -n "$lines" ] || die "no Debian entry in the apt sources to mirror as deb-src"
  say "enabling Debian source entries"
  if [ -n "${text//[[:space:]]/}" ]; then printf '%s' "$text" | $sudo_ tee "$twin" >/dev/null; fi
  if [ -n "$lines" ]; then printf '%s\n' "$lines" | $sudo_ tee "$twin_list" >/dev/null; fi
  say "apt-get update"
  $sudo_ apt-get update -qq || die "apt-get update"
  have_sources || die "apt-cache still finds no source packages"
}

# Versions of a source package that apt knows, newest first.
versions() {
  local vs=() i j t
  mapfile -t vs < <(apt-cache showsrc --only-source "$1" |
    awk -v p="$1" '/^Package:/ { n = $2 } /^Version:/ && n == p { print $2 }' | sort -u)
  for ((i = 0; i < ${#vs[@]}; i++)); do
    for ((j = i + 1; j < ${#vs[@]}; j++)); do
      if dpkg --compare-versions "${vs[j]}" gt "${vs[i]}"; then t=${vs[i]}; vs[i]=${vs[j]}; vs[j]=$t; fi
    done
  done
  printf '%s\n' "${vs[@]}"
}

cache=${KP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kolapeek2}
mkdir -p "$cache"

# The versions come from the source entries: clones enable them one at a time.
exec 9>"$cache/sources.lock"
flock 9
have_sources || enable_sources
exec 9>&-

# The newest Debian version of each library's source, as apt knows it now: a security
# update of a decoder gives a new key, so a warm cache never keeps the old build.
source_versions() {
  local pkg v
  for pkg in "${packages[@]}"; do
    v=$(versions "$pkg")
    echo "$pkg ${v%%$'\n'*}"
  done
}
key=$( { cat "${BASH_SOURCE[0]}" "$toolchain"; $triple-gcc-posix --version; source_versions; } | sha256sum | cut -c1-16)
if [ "${1:-}" = "--print-key" ]; then
  echo "$key"
  exit 0
fi

deps=$cache/deps-$key
srcroot=$deps/src
buildroot=$deps/build
prefix=$deps/mingw
stamps=$prefix/stamps
mkdir -p "$deps" "$here/.deps"
if [ "$(readlink "$here/.deps/mingw" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$here/.deps/mingw"
  ln -s "$prefix" "$here/.deps/mingw"
fi

# Two clones setting up at once build the libraries one after the other.
exec 9>"$deps/lock"
flock 9

todo=()
for pkg in "${packages[@]}"; do
  [ -s "$stamps/$pkg" ] || todo+=("$pkg")
done
[ ${#todo[@]} -gt 0 ] || { say "all libraries present in $prefix"; exit 0; }

mkdir -p "$srcroot" "$buildroot" "$stamps" "$deps/log"

# Fetches and unpacks PKG (Debian patches applied) into .deps/src/PKG/VERSION;
# sets $version and $srcdir. The mirror may lack a version's files: try older ones.
fetch() {
  local pkg=$1 v dir up log=$deps/log/$1-fetch.log
  : >"$log"
  for v in $(versions "$pkg"); do
    dir=$srcroot/$pkg/${v//:/_}
    up=${v#*:}; up=${up%-*}
    if [ -f "$dir/.unpacked" ]; then
      version=$v; srcdir=$dir/$pkg-$up; return 0
    fi
    rm -rf "$dir"; mkdir -p "$dir"
    say "$pkg: fetching source $v"
    if (cd "$dir" && apt-get source -q "$pkg=$v") >>"$log" 2>&1 && [ -d "$dir/$pkg-$up" ]; then
      touch "$dir/.unpacked"
      version=$v; srcdir=$dir/$pkg-$up; return 0
    fi
    say "$pkg: $v could not be fetched, trying an older version"
    rm -rf "$dir"
  done
  tail -n 20 "$log" >&2
  die "$pkg: no version could be fetched (log: $log)"
}

cmake_lib() {
  local pkg=$1 src=$2; shift 2
  local b=$buildroot/$pkg log=$deps/log/$pkg-build.log
  rm -rf "$b"; : >"$log"
  run "$log" cmake -G Ninja -S "$src" -B "$b" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

build_libjpeg_turbo() {
  local b=$buildroot/libjpeg-turbo log=$deps/log/libjpeg-turbo-build.log
  cmake_lib libjpeg-turbo "$srcdir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
  run "$log" cmake --build "$b" -j "$jobs" --target jpeg-static
  # Its install rules have no components and would add tools and docs: copy by hand.
  install -D -m 644 -t "$prefix/include" "$b/jconfig.h" "$srcdir/jpeglib.h" \
    "$srcdir/jmorecfg.h" "$srcdir/jerror.h"
  install -D -m 644 -t "$prefix/lib" "$b/libjpeg.a"
}

build_openjpeg2() {
  local b=$buildroot/openjpeg2 log=$deps/log/openjpeg2-build.log
  cmake_lib openjpeg2 "$srcdir" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DBUILD_CODEC=OFF -DBUILD_DOC=OFF -DBUILD_TESTING=OFF -DOPENJPEG_INSTALL_INCLUDE_DIR=include
  run "$log" cmake --build "$b" -j "$jobs" --target openjp2
  run "$log" cmake --install "$b" --component Libraries
  run "$log" cmake --install "$b" --component Headers
}

build_libpng1_6() {
  local b=$buildroot/libpng1.6 log=$deps/log/libpng1.6-build.log
  cmake_lib libpng1.6 "$srcdir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a
  run "$log" cmake --build "$b" -j "$jobs" --target png_static
  install -D -m 644 -t "$prefix/include" "$srcdir/png.h" "$srcdir/pngconf.h" "$b/pnglibconf.h"
  install -D -m 644 -t "$prefix/lib" "$b/libpng16.a"
}

build_giflib() {
  local log=$deps/log/giflib-build.log
  : >"$log"
  run "$log" make -C "$srcdir" -j "$jobs" CC=$triple-gcc-posix AR=$triple-ar libgif.a
  install -D -m 644 "$srcdir/gif_lib.h" "$prefix/include/gif_lib.h"
  install -D -m 644 "$srcdir/libgif.a" "$prefix/lib/libgif.a"
}

for pkg in "${todo[@]}"; do
  fetch "$pkg"
  say "$pkg: building $version"
  "build_${pkg//[-.]/_}"
  echo "$version" >"$stamps/$pkg"
done
say "done: ${todo[*]} in $prefix"

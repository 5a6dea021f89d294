#!/usr/bin/env bash
# Builds the fuzz targets of the portable parsers with clang's libFuzzer
# (AddressSanitizer, UndefinedBehaviorSanitizer) into build/fuzz/ and runs each for a
# short fixed time with a fixed seed. Any crash, leak, timeout or oversized
# allocation makes the script fail.
#
#   scripts/fuzz.sh          about 20 s per target
#   scripts/fuzz.sh --long   10 min per target
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/fuzz

seconds=20
[[ ${1:-} == --long ]] && seconds=600

CXX=${CXX:-clang++}
if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz.sh: SKIP: $CXX is not installed"
  exit 0
fi

# Sources every target links.
common_sources=(platform/base/String.cpp platform/base/Stream.cpp platform/base/Encoding.cpp platform/base/Iso2022Jp.cpp platform/base/CodePageIconv.cpp)

# One target a line: name (fuzz/<name>.cpp) | its further sources | seed maker or -
targets=(
  "FuzzImageInfo|platform/pictures/ImageHeaders.cpp QdUnits/image/QdImageViewUtils.cpp|image_seeds"
  "FuzzBrokenImage|platform/pictures/ImageHeaders.cpp QdUnits/image/QdImageViewUtils.cpp|image_seeds"
  "FuzzCurIco|QdUnits/image/QdCurIcoParser.cpp|image_seeds"
  "FuzzAni|QdUnits/image/QdAniParser.cpp QdUnits/image/QdCurIcoParser.cpp|-"
  "FuzzMetafileCheck|platform/pictures/MetafileCheck.cpp|-"
)

# Small real files of every format ImageMagick writes, when it is there.
image_seeds() {
  local dir=$1
  command -v convert >/dev/null 2>&1 || return 0
  local src=$dir/../seed-src.ppm
  convert rose: -resize 12x8! -depth 8 "$src" || return 0
  local item
  for item in BMP3:a.bmp BMP:b.bmp GIF:c.gif JPEG:d.jpg PNG8:e.png PNG24:f.png PNG64:g.png TIFF:h.tif \
              ICO:i.ico JP2:j.jp2; do
    convert "$src" "${item%%:*}:$dir/${item#*:}" 2>/dev/null || true
  done
  convert "$src" -interlace Plane "$dir/k.jpg" 2>/dev/null || true
  rm -f "$src"
}

mkdir -p "$out"
rc=0
for entry in "${targets[@]}"; do
  IFS='|' read -r name sources seeder <<<"$entry"
  read -ra extra <<<"$sources"
  echo "== $name: building"
  if ! "$CXX" -std=c++20 -g -O1 -fno-omit-frame-pointer \
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
      -I"$root" "fuzz/$name.cpp" "${common_sources[@]}" "${extra[@]}" -lz -o "$out/$name"; then
    echo "fuzz.sh: $name does not build"
    rc=1
    continue
  fi

  corpus=$out/corpus/$name
  rm -rf "$corpus"
  mkdir -p "$corpus" "$out/artifacts"
  [[ $seeder != - ]] && "$seeder" "$corpus"

  echo "== $name: fuzzing for $seconds s"
  if ! "$out/$name" -seed=1 -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=512 \
      -malloc_limit_mb=64 -timeout=5 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$name-" "$corpus" >"$out/$name.log" 2>&1; then
    tail -n 40 "$out/$name.log"
    echo "fuzz.sh: $name FAILED (log: $out/$name.log, inputs: $out/artifacts/)"
    rc=1
  else
    grep -E '^stat::number_of_executed_runs|^Done' "$out/$name.log" | tr '\n' ' '
    echo
  fi
done
exit $rc

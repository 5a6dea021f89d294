#!/usr/bin/env bash
# Builds the fuzz targets of the portable parsers with clang's libFuzzer
# (AddressSanitizer, UndefinedBehaviorSanitizer) in one CMake build (fuzz/CMakeLists.txt,
# build/fuzz/) and runs each for a short fixed time with a fixed seed, as many at once as
# there are cores. Any crash, leak, timeout or oversized allocation makes the script fail.
#
#   scripts/fuzz.sh          about 20 s per target
#   scripts/fuzz.sh --long   10 min per target
#
# KP_FUZZ_JOBS sets how many targets build and run at once (default: nproc).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/fuzz

seconds=20
[[ ${1:-} == --long ]] && seconds=600
jobs=${KP_FUZZ_JOBS:-$(nproc)}

CXX=${CXX:-clang++}
if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "fuzz.sh: SKIP: $CXX is not installed"
  exit 0
fi

# One target a line: name (fuzz/<name>.cpp) | the seed makers of its corpus, or -.
# A dictionary fuzz/<name>.dict is used when it exists.
targets=(
  "FuzzImageInfo|images"
  "FuzzBrokenImage|images"
  "FuzzCurIco|images"
  "FuzzAni|ani"
  "FuzzMetafileCheck|-"
  "FuzzText|text"
  "FuzzIso2022Jp|shorttexts"
  "FuzzGif|images gifs"
  "FuzzPng|images pngs"
  "FuzzBmp|images"
  "FuzzJpeg|images jpegs"
  "FuzzJp2|images"
  "FuzzSpinValue|-"
  "FuzzFileList|filelists"
  "FuzzPeerChunks|chunks"
  "FuzzPeerPayload|filelists"
  "FuzzLang|langs"
  "FuzzVersionBlock|versions"
  "FuzzIni|-"
)

# Each seed maker fills the folder it is given.

# Small real files of every format ImageMagick writes, when it is there.
images() {
  local dir=$1
  command -v convert >/dev/null 2>&1 || return 0
  local src=$dir/seed-src.ppm
  convert rose: -resize 12x8! -depth 8 "$src" || return 0
  local item
  for item in BMP3:a.bmp BMP:b.bmp GIF:c.gif JPEG:d.jpg PNG8:e.png PNG24:f.png PNG64:g.png TIFF:h.tif \
              ICO:i.ico JP2:j.jp2; do
    convert "$src" "${item%%:*}:$dir/${item#*:}" 2>/dev/null || true
  done
  convert "$src" -interlace Plane "$dir/k.jpg" 2>/dev/null || true
  rm -f "$src"
}

# Animated GIFs with each disposal and an interlaced one.
gifs() {
  local dir=$1 disposal
  command -v convert >/dev/null 2>&1 || return 0
  for disposal in None Background Previous; do
    convert -delay 5 -dispose $disposal -size 8x6 xc:none \( -size 4x3 xc:blue -repage +1+1 \) \
            \( -size 3x3 xc:red -repage +4+2 \) -loop 0 "$dir/anim-$disposal.gif" 2>/dev/null || true
  done
  convert -size 8x8 gradient: -interlace GIF "$dir/interlaced.gif" 2>/dev/null || true
}

# PNGs of every colour type and depth, a text chunk claiming 780 MiB in a short file, and
# ImageMagick's interlaced PNGs of 8 and 16 bits.
pngs() {
  local dir=$1
  python3 fuzz/make_seeds.py png "$dir" || return 1
  printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02\x00\x00\x00\x26\x93\x09\x29\x30\xe3\x54\x25tEXta\x00bbbb' >"$dir/claim.png"
  command -v convert >/dev/null 2>&1 || return 0
  convert rose: -resize 9x7! -interlace PNG "$dir/interlaced.png" 2>/dev/null || true
  convert rose: -resize 9x7! -interlace PNG -depth 16 "$dir/interlaced16.png" 2>/dev/null || true
}

# JPEGs of each sampling, grey, progressive, and CMYK with and without Adobe's marker,
# large enough to be reduced.
jpegs() {
  local dir=$1
  command -v convert >/dev/null 2>&1 || return 0
  local -a src=(rose: -resize 40x24!)
  convert "${src[@]}" -sampling-factor 2x2 "$dir/j420.jpg" 2>/dev/null || true
  convert "${src[@]}" -sampling-factor 1x1 -quality 95 "$dir/j444.jpg" 2>/dev/null || true
  convert "${src[@]}" -sampling-factor 2x1 -interlace Plane "$dir/j422-progressive.jpg" 2>/dev/null || true
  convert "${src[@]}" -colorspace Gray "$dir/gray.jpg" 2>/dev/null || true
  convert "${src[@]}" -colorspace CMYK "$dir/cmyk.jpg" 2>/dev/null || true
  convert "${src[@]}" -colorspace CMYK -interlace Plane "$dir/cmyk-progressive.jpg" 2>/dev/null || true
  python3 fuzz/make_seeds.py jpeg "$dir"
}

text() { python3 fuzz/make_seeds.py text "$1"; }
# A short Japanese text in every character set, after four bytes of FuzzText's choices:
# quick seeds for a target that reads any bytes.
shorttexts() {
  local dir=$1 sample=$'日本語の「テキスト」、行末。\r\nline two\twith a tab\r\n'
  local code=0 set
  for set in ASCII SHIFT_JIS EUC-JP ISO-2022-JP UTF-8 UTF-16LE UTF-16BE; do
    { printf "\\x$(printf %02x $code)\\x0a\\x05\\xc3"; printf '%s' "$sample" | iconv -c -t "$set"; } >"$dir/$set.txt"
    code=$((code + 1))
  done
}
ani() { python3 fuzz/make_seeds.py ani "$1"; }
chunks() { python3 fuzz/make_seeds.py chunks "$1"; }
# The hand-built file list of the tests and a framed payload holding it.
filelists() { "$out/FileListSeeds" "$1"; }
# The hand-built version blocks of the tests.
versions() { "$out/VersionBlockSeeds" "$1"; }
# The built-in language file, and files whose message patterns fit or do not.
langs() { "$out/LangSeeds" "$1"; }

echo "== building the fuzz targets ($jobs at once)"
mkdir -p "$out"
if ! { CXX=$CXX cmake -S fuzz -B "$out" -G Ninja && cmake --build "$out" -j "$jobs"; } >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log"
  echo "fuzz.sh: the fuzz targets do not build (log: $out/build.log)"
  exit 1
fi

# Each seed maker runs once; a target's seeds are the folders of its makers.
rc=0
rm -rf "$out/seeds" "$out/corpus"
declare -A made=()
for entry in "${targets[@]}"; do
  IFS='|' read -r name seeders <<<"$entry"
  [[ $seeders == - ]] && continue
  for seeder in $seeders; do
    [[ -n ${made[$seeder]:-} ]] && continue
    mkdir -p "$out/seeds/$seeder"
    if ! "$seeder" "$out/seeds/$seeder"; then
      echo "fuzz.sh: the seeds '$seeder' could not be made"
      rc=1
    fi
    made[$seeder]=1
  done
done

# Runs one target; prints one line with its result and leaves its exit code beside the log.
run_target() {
  local name=$1 seeders=$2 seeder
  local corpus=$out/corpus/$name
  local -a dirs=("$corpus") dict=()
  mkdir -p "$corpus" "$out/artifacts"
  if [[ $seeders != - ]]; then
    for seeder in $seeders; do dirs+=("$out/seeds/$seeder"); done
  fi
  [[ -f fuzz/$name.dict ]] && dict=(-dict="fuzz/$name.dict")
  "$out/$name" -seed=1 -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=512 \
      -malloc_limit_mb=64 -timeout=5 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$out/artifacts/$name-" "${dirs[@]}" >"$out/$name.log" 2>&1
  local status=$?
  echo $status >"$out/$name.rc"
  if [[ $status == 0 ]]; then
    echo "== $name: ok: $(grep -E '^stat::number_of_executed_runs|^Done' "$out/$name.log" | tr '\n' ' ')"
  else
    echo "== $name: FAILED (exit $status)"
  fi
}

echo "== fuzzing every target for $seconds s, $jobs at once"
running=0
for entry in "${targets[@]}"; do
  IFS='|' read -r name seeders <<<"$entry"
  rm -f "$out/$name.rc"
  if (( running >= jobs )); then
    wait -n
    running=$((running - 1))
  fi
  run_target "$name" "$seeders" &
  running=$((running + 1))
done
wait

for entry in "${targets[@]}"; do
  IFS='|' read -r name seeders <<<"$entry"
  if [[ $(cat "$out/$name.rc" 2>/dev/null) != 0 ]]; then
    echo "---- $name"
    tail -n 40 "$out/$name.log"
    echo "fuzz.sh: $name FAILED (log: $out/$name.log, inputs: $out/artifacts/)"
    rc=1
  fi
done
exit $rc

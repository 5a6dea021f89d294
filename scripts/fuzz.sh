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

# One target a line: name (fuzz/<name>.cpp) | its further sources | seed maker or - |
# libraries it links besides zlib (may be left out)
targets=(
  "FuzzImageInfo|platform/pictures/ImageHeaders.cpp QdUnits/image/QdImageViewUtils.cpp|image_seeds"
  "FuzzBrokenImage|platform/pictures/ImageHeaders.cpp QdUnits/image/QdImageViewUtils.cpp|image_seeds"
  "FuzzCurIco|QdUnits/image/QdCurIcoParser.cpp|image_seeds"
  "FuzzAni|QdUnits/image/QdAniParser.cpp QdUnits/image/QdCurIcoParser.cpp|-"
  "FuzzMetafileCheck|platform/pictures/MetafileCheck.cpp|-"
  "FuzzText|platform/base/Format.cpp platform/base/RegExpr.cpp QdUnits/views/EastAsianWidthTable.cpp QdUnits/views/QdBinaryTextViewUtils.cpp QdUnits/views/QdTextSource.cpp QdUnits/views/QdTextLayout.cpp QdUnits/views/QdTextViewGeometry.cpp QdUnits/views/QdTextViewModel.cpp|text_seeds"
  "FuzzIso2022Jp||text_seeds"
  "FuzzGif|platform/pictures/GifDecoder.cpp platform/pictures/GifCompositor.cpp platform/pictures/PictureData.cpp|gif_seeds|-lgif"
  "FuzzPng|platform/graphics/PngDecoder.cpp|png_seeds|-lpng16"
  "FuzzBmp|platform/graphics/BmpDecoder.cpp|image_seeds"
  "FuzzJpeg|platform/pictures/JpegDecoder.cpp|image_seeds|-ljpeg"
  "FuzzJp2|platform/pictures/Jp2Decoder.cpp platform/pictures/ImageHeaders.cpp|image_seeds|-I/usr/include/openjpeg-2.5 -lopenjp2"
  "FuzzSpinValue|QdUnits/controls/QdSpinValue.cpp|-"
  "FuzzFileList|app/FileListStream.cpp|filelist_seeds"
  "FuzzPeerChunks|app/PeerChunks.cpp|-"
  "FuzzPeerPayload|app/PeerPayload.cpp app/FileListStream.cpp|filelist_seeds"
  "FuzzLang|app/LangTable.cpp platform/base/IniFile.cpp platform/base/Format.cpp|-"
  "FuzzVersionBlock|app/VersionBlock.cpp platform/base/Format.cpp|version_seeds"
  "FuzzIni|platform/base/IniFile.cpp app/IniValues.cpp app/ShortCutFile.cpp platform/ui/ShortCut.cpp platform/graphics/Color.cpp|-"
)

# The hand-built file list of the tests and a framed payload holding it.
filelist_seeds() {
  local dir=$1
  "$CXX" -std=c++20 -I"$root" fuzz/FileListSeeds.cpp app/FileListStream.cpp "${common_sources[@]}" \
      -o "$out/FileListSeeds" && "$out/FileListSeeds" "$dir"
}

# The hand-built version blocks of the tests.
version_seeds() {
  local dir=$1
  "$CXX" -std=c++20 -I"$root" fuzz/VersionBlockSeeds.cpp app/VersionBlock.cpp platform/base/Format.cpp \
      "${common_sources[@]}" -o "$out/VersionBlockSeeds" && "$out/VersionBlockSeeds" "$dir"
}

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

# A short Japanese text in every character set, after the four bytes by which FuzzText
# picks the set (the first byte) and its wrapping.
text_seeds() {
  local dir=$1 sample=$'日本語の「テキスト」、行末。\r\nline two\twith a tab\r\n'
  local code=0 set
  for set in ASCII SHIFT_JIS EUC-JP ISO-2022-JP UTF-8 UTF-16LE UTF-16BE; do
    { printf "\\x$(printf %02x $code)\\x0a\\x05\\xc3"; printf '%s' "$sample" | iconv -c -t "$set"; } >"$dir/$set.txt"
    code=$((code + 1))
  done
}

# Animated GIFs with each disposal and an interlaced one, and the image seeds.
gif_seeds() {
  local dir=$1 disposal
  image_seeds "$dir"
  command -v convert >/dev/null 2>&1 || return 0
  for disposal in None Background Previous; do
    convert -delay 5 -dispose $disposal -size 8x6 xc:none \( -size 4x3 xc:blue -repage +1+1 \) \
            \( -size 3x3 xc:red -repage +4+2 \) -loop 0 "$dir/anim-$disposal.gif" 2>/dev/null || true
  done
  convert -size 8x8 gradient: -interlace GIF "$dir/interlaced.gif" 2>/dev/null || true
}

# Interlaced PNGs of 8 and 16 bits, a text chunk claiming 780 MiB in a short file, and
# the image seeds.
png_seeds() {
  local dir=$1
  printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02\x00\x00\x00\x26\x93\x09\x29\x30\xe3\x54\x25tEXta\x00bbbb' >"$dir/claim.png"
  image_seeds "$dir"
  command -v convert >/dev/null 2>&1 || return 0
  convert rose: -resize 9x7! -interlace PNG "$dir/interlaced.png" 2>/dev/null || true
  convert rose: -resize 9x7! -interlace PNG -depth 16 "$dir/interlaced16.png" 2>/dev/null || true
}

mkdir -p "$out"
rc=0
for entry in "${targets[@]}"; do
  IFS='|' read -r name sources seeder libraries <<<"$entry"
  read -ra extra <<<"$sources"
  read -ra libs <<<"$libraries"
  echo "== $name: building"
  if ! "$CXX" -std=c++20 -g -O1 -fno-omit-frame-pointer \
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
      -I"$root" "fuzz/$name.cpp" "${common_sources[@]}" "${extra[@]}" "${libs[@]}" -lz -o "$out/$name"; then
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

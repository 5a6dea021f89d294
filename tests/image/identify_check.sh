#!/bin/bash
# Writes real files with ImageMagick (and OpenJPEG's opj_compress when present) and
# compares what the header readers report with ImageMagick's identify.
#
#   identify_check.sh PATH/TO/kp_image_info
#
# Width and height must agree everywhere. The bit counts mean different things:
# ours is bits per pixel (for palette images the index size), identify's %z is bits
# per channel (for palette images what the palette entries or the file's depth field
# say). Each file therefore names the rule that turns identify's facts into ours:
#   direct  %z times the number of channels (gray 1, graya 2, srgb 3, srgba 4)
#   index   %z itself (BMP and icon palettes, whose depth identify reports as such)
#   gif     log2 of the colour-map size (GIF: the global colour table's size field)
#   png     IHDR bit depth times the samples of the IHDR colour type, as identify
#           reads them from the file
#   =N      a fixed value where the two definitions part (see the file's comment)
# Resolution is compared only where the file stores one (identify shows a default of
# 72 otherwise), after turning pixels per centimetre into dots per inch.
set -u

tool=${1:?usage: identify_check.sh PATH/TO/kp_image_info}
if ! command -v convert >/dev/null 2>&1 || ! command -v identify >/dev/null 2>&1; then
  echo "SKIP: ImageMagick (convert, identify) is not installed"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

channel_count() {
  case $1 in
    gray) echo 1 ;;
    graya) echo 2 ;;
    srgb | rgb) echo 3 ;;
    srgba | rgba | cmyk) echo 4 ;;
    *) echo 0 ;;
  esac
}

# Bits per pixel of a PNG colour type at a bit depth.
png_bits() {
  local color_type=$1 depth=$2
  case $color_type in
    0 | 3) echo "$depth" ;;
    2) echo $((3 * depth)) ;;
    4) echo $((2 * depth)) ;;
    6) echo $((4 * depth)) ;;
    *) echo 0 ;;
  esac
}

# check LABEL FILE FORMAT_CODE BITS_RULE COMPARE_RESOLUTION(yes|no) [FRAME]
check() {
  local label=$1 file=$2 code=$3 rule=$4 resolution=$5 frame=${6:-0}
  checks=$((checks + 1))
  if [[ ! -s $file ]]; then
    echo "FAIL $label: the file was not written"
    failures=$((failures + 1))
    return
  fi
  local f w h bits res broken
  read -r f w h bits res broken < <("$tool" "$file")
  local iw ih iz ich ix iu
  read -r iw ih iz ich ix iu < <(identify -format '%w %h %z %[channels] %x %U\n' "$file[$frame]" 2>/dev/null | head -n 1)

  local problems=()
  [[ $f == "$code" ]] || problems+=("format $f, expected $code")
  [[ $broken == 0 ]] || problems+=("reported broken")
  [[ $w == "$iw" && $h == "$ih" ]] || problems+=("size ${w}x$h, identify ${iw}x$ih")

  local expected
  case $rule in
    direct) expected=$((iz * $(channel_count "$ich"))) ;;
    index) expected=$iz ;;
    gif)
      local entries
      entries=$(identify -verbose "$file[$frame]" | awk -F': *' '/Colormap entries/ { print $2; exit }')
      expected=0
      while ((entries > (1 << expected))); do expected=$((expected + 1)); done
      ((expected == 0)) && expected=1
      ;;
    png)
      local color_type depth
      color_type=$(identify -format '%[png:IHDR.color_type]' "$file" | awk '{ print $1 }')
      depth=$(identify -format '%[png:IHDR.bit_depth]' "$file")
      expected=$(png_bits "$color_type" "$depth")
      ;;
    =*) expected=${rule#=} ;;
  esac
  [[ $bits == "$expected" ]] || problems+=("bit count $bits, expected $expected (identify depth $iz, $ich)")

  if [[ $resolution == yes ]]; then
    local dpi
    dpi=$(awk -v x="$ix" -v u="$iu" 'BEGIN { if (u == "PixelsPerCentimeter") x *= 2.54; printf "%.0f", x }')
    [[ $res == "$dpi" ]] || problems+=("resolution $res, identify $dpi dpi ($ix $iu)")
  fi

  if ((${#problems[@]})); then
    echo "FAIL $label: ${problems[*]}"
    failures=$((failures + 1))
  else
    echo "ok   $label: $w x $h, $bits bits, $res dpi"
  fi
}

src=$work/rose.ppm
convert rose: -depth 8 "$src"  # 70 x 46, many colours

# --- BMP ----------------------------------------------------------------------
convert "$src" -monochrome BMP3:"$work/1.bmp"
convert "$src" -colors 12 -type Palette BMP3:"$work/4.bmp"
convert "$src" -colors 200 -type Palette BMP3:"$work/8.bmp"
convert "$src" -density 300 -units PixelsPerInch BMP3:"$work/24.bmp"
convert "$src" -alpha set -channel A -evaluate set 50% +channel BMP:"$work/32.bmp"
check "BMP 1-bit" "$work/1.bmp" 100 index no
check "BMP 4-bit" "$work/4.bmp" 100 index no
check "BMP 8-bit" "$work/8.bmp" 100 index no
check "BMP 24-bit, 300 dpi" "$work/24.bmp" 100 direct yes
check "BMP 32-bit with alpha" "$work/32.bmp" 100 direct no

# --- GIF ----------------------------------------------------------------------
convert "$src" -colors 5 "$work/5.gif"
convert "$src" -colors 256 "$work/256.gif"
check "GIF 5 colours" "$work/5.gif" 101 gif no
check "GIF 256 colours" "$work/256.gif" 101 gif no

# --- JPEG ---------------------------------------------------------------------
convert "$src" -density 200 -units PixelsPerInch "$work/baseline.jpg"
convert "$src" -interlace Plane "$work/progressive.jpg"
convert "$src" -colorspace Gray "$work/gray.jpg"
convert "$src" -density 300 -units PixelsPerCentimeter "$work/cm.jpg"
# Four components count as 24 bits here; identify gives 8 bits for each of 4.
convert "$src" -colorspace CMYK "$work/cmyk.jpg"
check "JPEG baseline, 200 dpi" "$work/baseline.jpg" 102 direct yes
check "JPEG progressive" "$work/progressive.jpg" 102 direct no
check "JPEG gray" "$work/gray.jpg" 102 direct no
check "JPEG density per centimetre" "$work/cm.jpg" 102 direct yes
check "JPEG CMYK" "$work/cmyk.jpg" 102 =24 no
# (Extended-sequential and arithmetic-coded frames are beyond what convert writes.)

# --- JPEG 2000 ----------------------------------------------------------------
# Without a "bpcc" box (all components of one depth, as both writers make them)
# the header gives no bit count here: 0.
convert "$src" "$work/im.jp2"
check "JP2 (ImageMagick)" "$work/im.jp2" 103 =0 no
if command -v opj_compress >/dev/null 2>&1; then
  convert -size 97x61 gradient:red-blue -depth 8 "$work/rgb.ppm"
  convert -size 97x61 gradient: -depth 16 "$work/gray16.pgm"
  opj_compress -i "$work/rgb.ppm" -o "$work/opj.jp2" >/dev/null 2>&1
  opj_compress -i "$work/gray16.pgm" -o "$work/opj16.jp2" -n 3 >/dev/null 2>&1
  check "JP2 (opj_compress) RGB" "$work/opj.jp2" 103 =0 no
  check "JP2 (opj_compress) 16-bit gray" "$work/opj16.jp2" 103 =0 no
else
  echo "note: opj_compress not installed; OpenJPEG-written files not checked"
fi

# --- PNG ----------------------------------------------------------------------
convert "$src" -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 PNG:"$work/gray.png"
convert "$src" -monochrome -define png:color-type=0 -define png:bit-depth=1 PNG:"$work/gray1.png"
convert "$src" PNG8:"$work/palette.png"
convert "$src" -density 300 -units PixelsPerInch PNG24:"$work/rgb.png"
convert "$src" -alpha set -channel A -evaluate set 50% +channel PNG32:"$work/rgba.png"
convert "$src" -depth 16 PNG48:"$work/rgb16.png"
convert "$src" -alpha set -depth 16 PNG64:"$work/rgba16.png"
convert "$src" -interlace PNG PNG24:"$work/interlaced.png"
convert -size 9000x2 gradient:red-blue -alpha set PNG64:"$work/wide.png"  # rows of 72001 bytes
for name in gray gray1 palette rgb rgba rgb16 rgba16 interlaced wide; do
  compare_res=no
  [[ $name == rgb ]] && compare_res=yes
  check "PNG $name" "$work/$name.png" 104 png $compare_res
done

# --- TIFF ---------------------------------------------------------------------
convert "$src" -density 300 -units PixelsPerInch "$work/rgb.tif"
convert "$src" -define tiff:endian=msb -density 100 -units PixelsPerCentimeter "$work/msb.tif"
convert "$src" -colorspace Gray "$work/gray.tif"
convert "$src" -depth 16 "$work/rgb16.tif"
# Four samples per pixel: BitsPerSample is read only with one or three values, so 0.
convert "$src" -alpha set "$work/rgba.tif"
check "TIFF RGB, 300 dpi" "$work/rgb.tif" 105 direct yes
check "TIFF big-endian, per centimetre" "$work/msb.tif" 105 direct yes
check "TIFF gray" "$work/gray.tif" 105 direct no
check "TIFF RGB 16-bit" "$work/rgb16.tif" 105 direct no
check "TIFF RGBA" "$work/rgba.tif" 105 =0 no

# --- ICO ----------------------------------------------------------------------
# The described entry is the 32-pixel one, else the last. Entries of 256 pixels are
# stored as PNG.
convert "$src" -define icon:auto-resize=16,32,48 "$work/a.ico"
convert "$src" -define icon:auto-resize=16,48,256 "$work/b.ico"
convert "$src" -resize 40x40! -colors 12 -type Palette "$work/palette.ico"
check "ICO 16/32/48: the 32 entry" "$work/a.ico" 108 direct no 1
check "ICO 16/48/256: the PNG entry" "$work/b.ico" 108 direct no 2
check "ICO 4-bit palette" "$work/palette.ico" 108 index no
# ImageMagick writes ".cur" files as icons (type 1), so there is no cursor to compare.

echo "$checks checks, $failures failed"
((failures == 0))

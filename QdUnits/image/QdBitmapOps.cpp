/*
 * Pixel operations for the image units. They cover box-average shrinking of bitmaps and PNG
 * images, GDI+ bilinear enlarging, quarter-turn rotation and colour inversion, flattening a
 * picture onto a background colour, and turning icons into PNG images and back. Most bitmap
 * operations first force the source to 24-bit, then fill a fresh 24-bit destination set up by
 * Prepare24 with no transparent colour. Icons are scaled through a PNG image: IconToPng builds
 * colour and alpha planes, ShrinkPng averages each plane, and PngToIcon rebuilds the icon from
 * blue, green, red, alpha rows.
 */
#include "QdUnits/image/QdBitmapOps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "platform/base/WorkerPool.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/pictures/GifImage.h"
#include "platform/pictures/RasterImage.h"

namespace {

// Each byte of a destination pixel = the truncated mean of that byte over its box.
// Rows are AChannels bytes a pixel; the destination rows are written whole.
void BoxShrink(const std::vector<const uint8_t*>& ASource, int ASourceWidth, const std::vector<uint8_t*>& ADest,
               int ADestWidth, int AChannels) {
  // Box x covers source columns xs[x] up to xs[x + 1], and box y covers rows ys[y] up to ys[y +
  // 1]; each list is indexed one past the destination's count.
  const std::vector<int> xs = BoxEdges(ASourceWidth, ADestWidth);
  const std::vector<int> ys = BoxEdges(static_cast<int>(ASource.size()), static_cast<int>(ADest.size()));
  // 64-bit sums, so a large box cannot overflow.
  std::vector<uint64_t> sums(AChannels);
  for (size_t y = 0; y < ADest.size(); ++y) {
    for (int x = 0; x < ADestWidth; ++x) {
      std::fill(sums.begin(), sums.end(), 0);
      for (int sy = ys[y]; sy < ys[y + 1]; ++sy) {
        // A box's columns lie side by side in the row, so one pointer walks them all, channel by
        // channel.
        const uint8_t* p = ASource[sy] + static_cast<size_t>(xs[x]) * AChannels;
        for (int sx = xs[x]; sx < xs[x + 1]; ++sx)
          for (int c = 0; c < AChannels; ++c) sums[c] += *p++;
      }
      // A 2 by 2 box with bytes 10, 11, 12 and 14 sums to 47, and 47 / 4 gives 11, truncated.
      const uint64_t count = uint64_t(xs[x + 1] - xs[x]) * uint64_t(ys[y + 1] - ys[y]);
      uint8_t* out = ADest[y] + static_cast<size_t>(x) * AChannels;
      for (int c = 0; c < AChannels; ++c) out[c] = static_cast<uint8_t>(sums[c] / count);
    }
  }
}

// Each scan line's address is taken once, so the loops index rows directly instead of asking the
// bitmap per pixel.
std::vector<const uint8_t*> Rows(const TBitmap& ABitmap) {
  std::vector<const uint8_t*> rows(ABitmap.Height());
  for (int y = 0; y < ABitmap.Height(); ++y) rows[y] = ABitmap.ScanLine(y);
  return rows;
}

std::vector<uint8_t*> Rows(TBitmap& ABitmap) {
  std::vector<uint8_t*> rows(ABitmap.Height());
  for (int y = 0; y < ABitmap.Height(); ++y) rows[y] = ABitmap.ScanLine(y);
  return rows;
}

// The colour rows (AAlpha false) or alpha rows of a PNG image.
std::vector<const uint8_t*> PngRows(const TPngImage& APng, bool AAlpha) {
  std::vector<const uint8_t*> rows(APng.Height());
  for (int y = 0; y < APng.Height(); ++y) rows[y] = AAlpha ? APng.AlphaScanline(y) : APng.Scanline(y);
  return rows;
}

std::vector<uint8_t*> PngRows(TPngImage& APng, bool AAlpha) {
  std::vector<uint8_t*> rows(APng.Height());
  for (int y = 0; y < APng.Height(); ++y) rows[y] = AAlpha ? APng.AlphaScanline(y) : APng.Scanline(y);
  return rows;
}

// 24-bit destination of the given size, no transparent colour.
void Prepare24(TBitmap& ADest, int AWidth, int AHeight) {
  // clNone keeps any colour of the result from being drawn see-through.
  ADest.SetPixelFormat(pf24bit);
  ADest.SetSize(AWidth, AHeight);
  ADest.SetTransparentColor(clNone);
}

// Row y of a PNG image as blue, green, red, alpha. Alpha comes from the alpha channel,
// the palette's alpha or the single transparent colour; everything else is opaque.
void PngRowToBgra(const TPngImage& APng, int AY, uint8_t* AOut) {
  const uint8_t* row = APng.Scanline(AY);
  // nullptr when the image has no alpha plane; transparency then comes from the palette's alpha or
  // the transparent colour.
  const uint8_t* alpha = APng.HasAlpha() ? APng.AlphaScanline(AY) : nullptr;
  const TColor transparent = APng.TransparentColor();
  const auto& palette = APng.Palette();
  const auto& paletteAlpha = APng.PaletteAlpha();
  for (int x = 0; x < APng.Width(); ++x, AOut += 4) {
    uint8_t a = 255;
    switch (APng.ColorType()) {
      case pctRGB:
      case pctRGBAlpha:
        // The colour plane holds three bytes a pixel, taken as blue, green, red; for pctRGBAlpha
        // the alpha lies in its own plane.
        std::memcpy(AOut, row + x * 3, 3);
        break;
      case pctGrayscale:
      case pctGrayscaleAlpha:
        AOut[0] = AOut[1] = AOut[2] = row[x];
        break;
      case pctPalette: {
        const uint8_t index = row[x];
        // An index past the palette gives a zero entry, which is black.
        TPngPaletteEntry entry = index < palette.size() ? palette[index] : TPngPaletteEntry{};
        AOut[0] = entry.B;
        AOut[1] = entry.G;
        AOut[2] = entry.R;
        if (index < paletteAlpha.size()) a = paletteAlpha[index];
        break;
      }
    }
    // An alpha plane wins over palette alpha. Only without one is the pixel checked against the
    // transparent colour, and only after its colour is known; RGBColor takes red first, so the
    // bytes are passed in reverse order.
    if (alpha) {
      a = alpha[x];
    } else if (transparent != clNone && RGBColor(AOut[2], AOut[1], AOut[0]) == transparent) {
      a = 0;
    }
    AOut[3] = a;
  }
}

// A palette image as truecolour (its transparency left out).
void PaletteToRgb(const TPngImage& ASource, TPngImage& ADest) {
  // Always 8-bit RGB, whatever the source's bit depth.
  ADest.CreateBlank(pctRGB, 8, ASource.Width(), ASource.Height());
  std::vector<uint8_t> bgra(static_cast<size_t>(ASource.Width()) * 4);
  for (int y = 0; y < ASource.Height(); ++y) {
    PngRowToBgra(ASource, y, bgra.data());
    uint8_t* out = ADest.Scanline(y);
    for (int x = 0; x < ASource.Width(); ++x) std::memcpy(out + x * 3, bgra.data() + x * 4, 3);
  }
}

void ShrinkPngPlanes(const TPngImage& ASource, TPngImage& ADest, double ARate) {
  TPngImage result;
  result.CreateBlank(ASource.ColorType(), 8, ShrunkSide(ASource.Width(), ARate), ShrunkSide(ASource.Height(), ARate));
  // Bytes a pixel of the colour plane, such as 3 for RGB or 1 for grayscale.
  const int channels = ASource.ScanlineBytes() / ASource.Width();
  BoxShrink(PngRows(ASource, false), ASource.Width(), PngRows(result, false), result.Width(), channels);
  // The alpha plane shrinks over the same boxes, at one byte a pixel.
  if (ASource.HasAlpha())
    BoxShrink(PngRows(ASource, true), ASource.Width(), PngRows(result, true), result.Width(), 1);
  // Built in a separate image and only assigned at the end, so ADest is untouched until the result
  // is complete.
  ADest.Assign(result);
}

}  // namespace

bool HasTranslucentPixel(const TBitmap& ABitmap) {
  // Only 32-bit bitmaps carry alpha; any other format counts as having no translucent pixel.
  if (ABitmap.PixelFormat() != pf32bit) return false;
  for (int y = 0; y < ABitmap.Height(); ++y) {
    const uint8_t* p = ABitmap.ScanLine(y);
    // The fourth byte of each pixel is alpha; the first value below 255 ends the search.
    for (int x = 0; x < ABitmap.Width(); ++x)
      if (p[x * 4 + 3] < 255) return true;
  }
  return false;
}

const TBitmap* OpaquePixelsOf(const TGraphic& AGraphic) {
  const TBitmap* own = dynamic_cast<const TBitmap*>(&AGraphic);
  // A raster image answers with its own bitmap; any other class that is not a bitmap gives
  // nullptr.
  if (auto* raster = dynamic_cast<const TRasterImage*>(&AGraphic)) own = &raster->Bitmap();
  if (!own || own->Empty()) return nullptr;
  // Returned only when 24-bit, or 32-bit with every alpha at 255; other formats give nullptr.
  if (own->PixelFormat() == pf24bit || (own->PixelFormat() == pf32bit && !HasTranslucentPixel(*own))) return own;
  return nullptr;
}

void DrawOnBackground(const TGraphic& AGraphic, TBitmap& ADest, TColor AColor) {
  // An empty picture may report a negative size.
  ADest.SetPixelFormat(pf24bit);
  // Negative sizes become 0, and an empty result returns before any drawing.
  ADest.SetSize(std::max(AGraphic.Width(), 0), std::max(AGraphic.Height(), 0));
  if (ADest.Empty()) return;
  TCanvas& canvas = ADest.Canvas();
  TCanvasLock lock(canvas);
  canvas.Brush().SetColor(AColor);
  canvas.FillRect(canvas.ClipRect());
  canvas.Draw(0, 0, AGraphic);
  // The flattened result has no see-through colour.
  ADest.SetTransparentColor(clNone);
}

namespace {

// As DrawOnBackground, from the frame's rows: its pixels are opaque or not there, so each
// is its colour or the background, and no alpha blend of the whole picture is needed.
// True when every row was of the first frame.
bool FlattenGifFrame(const TGIFImage& AGif, TBitmap& ADest, TColor AColor) {
  ADest.SetPixelFormat(pf24bit);
  ADest.SetSize(std::max(AGif.Width(), 0), std::max(AGif.Height(), 0));
  if (ADest.Empty()) return true;
  TCanvasLock lock(ADest.Canvas());
  const int height = ADest.Height();
  uint8_t* const top = ADest.ScanLine(0);
  const size_t rowBytes = static_cast<size_t>(ADest.RowBytes());
  // A large picture's rows are shared out: the fresh pages they fill cost far more than
  // the work, and several threads take them faster.
  constexpr int64_t kParallelPixels = int64_t(1) << 21;
  // At 2^21 pixels or more, for example 2048 by 1024, the rows go to the pool's part count; below
  // that one part does everything.
  const int parts = int64_t{ADest.Width()} * height < kParallelPixels ? 1 : TWorkerPool::SharedParts();
  // Atomic, because the parts run on several threads and any of them may clear it.
  std::atomic<bool> firstFrame = true;
  TWorkerPool::RunShared(parts, [&](int APart) {
    // The rows are split evenly: height 10 in 3 parts gives rows 0 to 3, 3 to 6 and 6 to 10.
    const int first = static_cast<int>(int64_t{height} * APart / parts);
    const int last = static_cast<int>(int64_t{height} * (APart + 1) / parts);
    // Each part writes only its own rows, starting at its first row's address; a nonzero result
    // marks rows that are not all of the first frame.
    if (AGif.FrameRowsOnColour(first, last, AColor, top + static_cast<size_t>(first) * rowBytes, rowBytes) != 0)
      firstFrame = false;
  });
  ADest.SetTransparentColor(clNone);
  return firstFrame;
}

}  // namespace

void FlattenGraphic(const TGraphic& AGraphic, TBitmap& ADest, TColor AColor) {
  const auto* gif = dynamic_cast<const TGIFImage*>(&AGraphic);
  // A system colour becomes plain RGB first, and its bytes are ordered blue, green, red, as in
  // 24-bit rows.
  const TColor rgb = ColorToRGB(AColor);
  const uint8_t bgr[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
  // The frame's rows are what a GIF picture draws; a class of its own may draw otherwise.
  if (!gif || typeid(AGraphic) != typeid(TGIFImage)) {
    DrawOnBackground(AGraphic, ADest, AColor);
  } else if (FlattenGifFrame(*gif, ADest, AColor)) {
    return;  // the first frame alone, its transparent pixels in AColor already
  }
  // The result now holds a drawn picture or rows beyond the first frame; for a transparent GIF,
  // the first frame's transparent pixels are painted over in AColor.
  if (!gif || !gif->Transparent()) return;
  const TGifFrame& first = gif->Frames(0);
  if (!first.HasTransparency()) return;
  // Only inside the first frame: it has no indices elsewhere.
  const int left = std::max(first.Left, 0), right = std::min(first.Left + first.Width, ADest.Width());
  const int top = std::max(first.Top, 0), bottom = std::min(first.Top + first.Height, ADest.Height());
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = ADest.ScanLine(y);
    // Three bytes a pixel, since the destination is 24-bit after either path.
    for (int x = left; x < right; ++x)
      if (first.IndexAt(x, y) == first.TransparentIndex) std::memcpy(row + x * 3, bgr, 3);
  }
}

void ShrinkAverage(TBitmap& ASource, TBitmap& ADest, double ARate) {
  // Only reduces: a rate of 1 or more, or NaN, leaves ADest untouched.
  if (!(ARate < 1)) return;
  // The source itself is changed to 24-bit.
  ASource.SetPixelFormat(pf24bit);
  Prepare24(ADest, ShrunkSide(ASource.Width(), ARate), ShrunkSide(ASource.Height(), ARate));
  // std::as_const picks the const Rows overload for the source.
  BoxShrink(Rows(std::as_const(ASource)), ASource.Width(), Rows(ADest), ADest.Width(), 3);
}

void EnlargeGdiPlus(TBitmap& ASource, TBitmap& ADest, double ARate) {
  // Only enlarges: a rate of 1 or less, or NaN, leaves ADest untouched.
  if (!(ARate > 1)) return;
  ASource.SetPixelFormat(pf24bit);
  // A 10 by 4 source at rate 1.5 gives 15 by 6.
  Prepare24(ADest, RoundToInt(ASource.Width() * ARate), RoundToInt(ASource.Height() * ARate));
  std::unique_ptr<Gdiplus::Bitmap> image = BitmapToGpBitmap(ASource);
  Gdiplus::Graphics graphics(ADest.Canvas().Handle());
  // Any GDI+ failure raises EOutOfResources, with ADest already resized by then.
  if (!image || image->GetLastStatus() != Gdiplus::Ok || graphics.GetLastStatus() != Gdiplus::Ok)
    throw EOutOfResources(u"GDI+ cannot enlarge the image");
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
  if (graphics.DrawImage(image.get(), Gdiplus::Rect(0, 0, ADest.Width(), ADest.Height())) != Gdiplus::Ok)
    throw EOutOfResources(u"GDI+ cannot enlarge the image");
}

void RotateBitmap(TBitmap& ASource, TBitmap& ADest, int AAngle) {
  // Any other angle, 0 included, copies the source unchanged, keeping its pixel format.
  if (AAngle != 90 && AAngle != 180 && AAngle != 270) {
    ADest.Assign(ASource);
    return;
  }
  ASource.SetPixelFormat(pf24bit);
  const int w = ASource.Width(), h = ASource.Height();
  // Quarter turns swap width and height.
  if (AAngle == 180)
    Prepare24(ADest, w, h);
  else
    Prepare24(ADest, h, w);
  const std::vector<const uint8_t*> src = Rows(std::as_const(ASource));
  const std::vector<uint8_t*> dst = Rows(ADest);
  for (int y = 0; y < ADest.Height(); ++y) {
    uint8_t* out = dst[y];
    for (int x = 0; x < ADest.Width(); ++x, out += 3) {
      // The turn is clockwise: a 2 by 1 source [A B] turned 90 gives a 1 by 2 column, A above B;
      // turned 270 it gives B above A.
      const uint8_t* in = AAngle == 90    ? src[h - 1 - x] + y * 3
                          : AAngle == 180 ? src[h - 1 - y] + (w - 1 - x) * 3
                                          : src[x] + (w - 1 - y) * 3;
      std::memcpy(out, in, 3);
    }
  }
}

int RelativeAngle(int AFrom, int ATo) {
  auto valid = [](int a) { return a == 0 || a == 90 || a == 180 || a == 270; };
  if (!valid(AFrom) || !valid(ATo)) return 0;
  // Both angles count the same way: from 270 to 90 gives (90 - 270 + 360) % 360 = 180. An angle
  // outside the four gives 0.
  return (ATo - AFrom + 360) % 360;
}

void InvertBitmap(TBitmap& ASource, TBitmap& ADest, bool AInvert) {
  ASource.SetPixelFormat(pf24bit);
  ADest.Assign(ASource);
  if (!AInvert) return;
  // Each of the 3 × width bytes of a row is inverted, blue, green and red alike.
  for (uint8_t* row : Rows(ADest))
    for (int i = 0; i < ADest.Width() * 3; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
  ADest.SetTransparentColor(clNone);
}

namespace {

TPixelRows RowsOf(const TBitmap& ABitmap) {
  // Only 1-bit is refused; every format other than 24-bit is read as 4 bytes a pixel.
  if (ABitmap.PixelFormat() == pf1bit) throw EInvalidGraphicOperation(u"A 24- or 32-bit bitmap is needed");
  TPixelRows rows;
  rows.Width = ABitmap.Width();
  rows.Height = ABitmap.Height();
  rows.BytesPerPixel = ABitmap.PixelFormat() == pf24bit ? 3 : 4;
  rows.RowBytes = ABitmap.RowBytes();
  // Bits is the first scan line and nullptr when there are no rows; RowBytes is the step between
  // rows.
  rows.Bits = rows.Height > 0 ? ABitmap.ScanLine(0) : nullptr;
  return rows;
}

}  // namespace

TPixelTarget PixelTargetOf(TBitmap& ABitmap) {
  TPixelTarget target;
  target.Width = ABitmap.Width();
  target.Height = ABitmap.Height();
  target.RowBytes = ABitmap.RowBytes();
  target.Bits = target.Height > 0 ? ABitmap.ScanLine(0) : nullptr;
  return target;
}

void TurnInvertBitmap(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert) {
  // A 1-bit source raises here, before ADest is touched.
  const TPixelRows rows = RowsOf(ASource);
  int width = 0, height = 0;
  TurnedSize(rows.Width, rows.Height, AAngle, width, height);
  Prepare24(ADest, width, height);
  TurnAndInvert(rows, AAngle, AInvert, PixelTargetOf(ADest));
}

void ShrinkTurnedBitmap(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert, double ARate) {
  // As with ShrinkAverage, only rates below 1 do anything.
  if (!(ARate < 1)) return;
  const TPixelRows rows = RowsOf(ASource);
  int width = 0, height = 0;
  TurnedSize(rows.Width, rows.Height, AAngle, width, height);
  Prepare24(ADest, ShrunkSide(width, ARate), ShrunkSide(height, ARate));
  ShrinkTurned(rows, AAngle, AInvert, PixelTargetOf(ADest));
}

void IconToPng(const TIcon& AIcon, TPngImage& APng) {
  const TIconPixels px = ReadIconPixels(AIcon.Handle());
  const size_t pixels = static_cast<size_t>(px.Width) * px.Height;
  std::vector<uint8_t> alpha(pixels, 255);
  bool hasAlpha = false;
  for (size_t i = 0; i < pixels; ++i) {
    // A set mask value marks a transparent pixel, which gets alpha 0; all others start at 255.
    if (px.Mask[i]) {
      alpha[i] = 0;
      hasAlpha = true;
    }
  }
  // A 32-bit colour bitmap with any alpha carries the icon's real transparency.
  if (px.ColorBitCount == 32) {
    hasAlpha = true;
    bool colorAlpha = false;
    // An all-zero alpha channel counts as no alpha: the mask's values stay, but the image still
    // gets an alpha plane.
    for (size_t i = 0; i < pixels && !colorAlpha; ++i) colorAlpha = px.Bgra[i * 4 + 3] != 0;
    if (colorAlpha)
      for (size_t i = 0; i < pixels; ++i) alpha[i] = px.Bgra[i * 4 + 3];
  }

  TPngImage result;
  result.CreateBlank(hasAlpha ? pctRGBAlpha : pctRGB, 8, px.Width, px.Height);
  for (int y = 0; y < px.Height; ++y) {
    uint8_t* row = result.Scanline(y);
    const size_t first = static_cast<size_t>(y) * px.Width;
    // The colour bytes keep the blue, green, red order that PngRowToBgra reads back.
    for (int x = 0; x < px.Width; ++x) std::memcpy(row + x * 3, px.Bgra.data() + (first + x) * 4, 3);
    if (hasAlpha) std::memcpy(result.AlphaScanline(y), alpha.data() + first, px.Width);
  }
  APng.Assign(result);
}

void PngToIcon(const TPngImage& APng, TIcon& AIcon) {
  const size_t rowBytes = static_cast<size_t>(APng.Width()) * 4;
  std::vector<uint8_t> bgra(rowBytes * APng.Height());
  for (int y = 0; y < APng.Height(); ++y) PngRowToBgra(APng, y, bgra.data() + y * rowBytes);
  AIcon.SetHandle(CreateIconFromBgra(APng.Width(), APng.Height(), bgra.data()));
}

void ShrinkPng(const TPngImage& ASource, TPngImage& ADest, double ARate) {
  // A rate of 1 or more, or an empty source, leaves ADest unchanged.
  if (!(ARate < 1) || ASource.Empty()) return;
  // Palette images become truecolour first, because averaging palette indices would give
  // meaningless colours.
  if (ASource.ColorType() == pctPalette) {
    TPngImage truecolour;
    PaletteToRgb(ASource, truecolour);
    ShrinkPngPlanes(truecolour, ADest, ARate);
  } else {
    ShrinkPngPlanes(ASource, ADest, ARate);
  }
}

void ScaleIcon(const TIcon& AIcon, TIcon& ADest, double ARate) {
  // A rate of 1 or more gives a plain copy; icons are never enlarged here.
  if (ARate >= 1.0) {
    ADest.Assign(AIcon);
    return;
  }
  TPngImage png, shrunk;
  IconToPng(AIcon, png);
  ShrinkPng(png, shrunk, ARate);
  PngToIcon(shrunk, ADest);
}

void DrawIconThroughPng(TCanvas& ACanvas, const TRect& ARect, const TIcon& AIcon, double ARate) {
  TPngImage png;
  IconToPng(AIcon, png);
  // At a rate of 1 or more, the unshrunk PNG is drawn into ARect.
  if (ARate < 1.0) {
    TPngImage shrunk;
    ShrinkPng(png, shrunk, ARate);
    shrunk.Draw(ACanvas, ARect);
  } else {
    png.Draw(ACanvas, ARect);
  }
}

bool AssignIconTo(const TIcon& AIcon, TGraphic& ADest) {
  if (auto* icon = dynamic_cast<TIcon*>(&ADest)) {
    icon->Assign(AIcon);
    return true;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(&ADest)) {
    // An empty icon gives an empty bitmap without any conversion.
    if (AIcon.Empty()) {
      bitmap->SetSize(0, 0);
      return true;
    }
    TPngImage png;
    IconToPng(AIcon, png);
    bitmap->Assign(png);
    return true;
  }
  // Any other destination class is refused with false.
  return false;
}

void IconToClipboardFormat(const TIcon& AIcon, UINT& AFormat, HANDLE& AData, HPALETTE& APalette) {
  TPngImage png;
  IconToPng(AIcon, png);
  // The clipboard gets the icon's PNG form, with alpha when the icon has any.
  png.SaveToClipboardFormat(AFormat, AData, APalette);
}

#pragma once
// Bitmap operations of the image side: pictures flattened onto a background, box-filter
// reduction, bilinear enlargement, quarter turns, inversion, and the conversions between
// icons and PNG images that the two icon picture classes use.
#include "QdUnits/image/QdIconList.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"

// True when any alpha byte of a 32-bit bitmap is below 255 (false for other formats).
bool HasTranslucentPixel(const TBitmap& ABitmap);
// The graphic's own pixels when they are plain and opaque: a bitmap's, or a raster
// picture's bitmap, of 24 bits, or of 32 without a translucent pixel; else null.
const TBitmap* OpaquePixelsOf(const TGraphic& AGraphic);

// ADest = a 24-bit bitmap of the graphic's size filled with AColor, the graphic drawn
// over it. The destination's canvas is locked meanwhile.
void DrawOnBackground(const TGraphic& AGraphic, TBitmap& ADest, TColor AColor);
// As DrawOnBackground; for a GIF picture (TGIFImage), the pixels of the first frame's
// transparent colour index (inside that frame) become AColor whatever the GIF drew there.
// A GIF's frame is taken row by row, each pixel its colour or AColor: its pixels are
// opaque or not there, so that is what drawing it over AColor gives.
void FlattenGraphic(const TGraphic& AGraphic, TBitmap& ADest, TColor AColor);

// The routines below set their source to 24 bits per pixel when they work; the
// destination is a separate bitmap, left as it was where nothing is done.

// Box-filter reduction to Round(size x ARate), at least 1; nothing when ARate >= 1.
void ShrinkAverage(TBitmap& ASource, TBitmap& ADest, double ARate);
// Bilinear enlargement (GDI+, which must be started) to Round(size x ARate); nothing
// when ARate <= 1.
void EnlargeGdiPlus(TBitmap& ASource, TBitmap& ADest, double ARate);
// Turned clockwise by 90, 180 or 270 degrees; any other angle gives a plain copy.
void RotateBitmap(TBitmap& ASource, TBitmap& ADest, int AAngle);
// (ATo - AFrom) mod 360 for angles of 0, 90, 180 and 270; 0 when either is another.
int RelativeAngle(int AFrom, int ATo);
// A copy of the source, every colour byte b as 255 - b when AInvert is set.
void InvertBitmap(TBitmap& ASource, TBitmap& ADest, bool AInvert);

// One pass over a 24- or 32-bit source that is only read (the fourth byte is ignored),
// into a new 24-bit destination; no turned copy of the source is made.
// ADest = the source turned clockwise by AAngle and inverted when AInvert: the pixels of
// RotateBitmap and then InvertBitmap.
void TurnInvertBitmap(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert);
// ADest = the pixels RotateBitmap, InvertBitmap and ShrinkAverage (ARate < 1) would give
// one after the other; nothing when ARate >= 1.
void ShrinkTurnedBitmap(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert, double ARate);
// The pixel memory of a 24-bit bitmap, for the arithmetic that writes into it.
TPixelTarget PixelTargetOf(TBitmap& ABitmap);

// APng = the icon's colours with its transparency as alpha (raises EInvalidGraphic for
// an empty icon).
void IconToPng(const TIcon& AIcon, TPngImage& APng);
// AIcon = an icon of the PNG's colours and transparency (alpha channel, palette alpha or
// single transparent colour; opaque otherwise).
void PngToIcon(const TPngImage& APng, TIcon& AIcon);
// Box-filter reduction like ShrinkAverage, alpha averaged as a channel of its own; a
// palette image becomes truecolour (its transparency is dropped). Nothing when ARate >= 1.
void ShrinkPng(const TPngImage& ASource, TPngImage& ADest, double ARate);

// AIcon reduced by ARate below 1 (through a PNG image), else AIcon itself, into ADest.
void ScaleIcon(const TIcon& AIcon, TIcon& ADest, double ARate);
// Draws AIcon into ARect through a PNG image, reduced first when ARate is below 1.
void DrawIconThroughPng(TCanvas& ACanvas, const TRect& ARect, const TIcon& AIcon, double ARate);
// An icon picture's AssignTo: an icon destination gets AIcon, a bitmap destination the
// icon as a PNG image (empty for an empty icon); false for other destinations.
bool AssignIconTo(const TIcon& AIcon, TGraphic& ADest);
// An icon picture's clipboard form: that of AIcon as a PNG image.
void IconToClipboardFormat(const TIcon& AIcon, UINT& AFormat, HANDLE& AData, HPALETTE& APalette);

#pragma once
// The drawing helpers shared by the views, the controls and the main window: text and
// path fitting on a canvas, vertical centring, GDI+ conversions and builders, PNG glyph
// helpers and the removal of a pending click. They keep no state.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "platform/graphics/ColorMath.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/Graphics.h"
#include "QdUnits/common/QdDrawMath.h"
#include "QdUnits/common/QdTextFit.h"
#include "QdUnits/common/QdDrawTypes.h"

class TBitmap;
class TPngImage;


using TGPColor = Gdiplus::ARGB;
using TGPRect = Gdiplus::Rect;
using TGPPoint = Gdiplus::Point;

// Text fitting in the canvas's font (see QdTextFit.h).
void FitTextWithEllipsis(TCanvas& ACanvas, int AMaxWidth, StringView AText, String& AFitText, bool& ATruncated);
void FitPathWithEllipsis(TCanvas& ACanvas, int AMaxWidth, StringView APath, String& AFitText, bool& ATruncated);
// Offset from the top of a row AHeight pixels high that centres a line of the font.
int GetCenterOffset(TCanvas& ACanvas, int AHeight);

// The colour resolved to RGB with the alpha in the top byte.
TGPColor ColorToArgb(TColor AColor, BYTE AAlpha = 255);
// One pixel narrower and lower than the rectangle: its last column and row included.
TGPRect RectToGpRect(const TRect& ARect);
TGPPoint PointToGpPoint(const TPoint& APoint);

std::unique_ptr<Gdiplus::SolidBrush> CreateGpSolidBrush(TGPColor AColor);
std::unique_ptr<Gdiplus::Pen> CreateGpPen(TGPColor AColor, int AWidth);
// From AStart to AHorzEnd (gdHorizontal) or to AVertEnd (gdVertical).
std::unique_ptr<Gdiplus::LinearGradientBrush> CreateGradientBrush(TGradientDirection ADirection, const TGPPoint& AStart,
                                                                  const TGPPoint& AHorzEnd, const TGPPoint& AVertEnd,
                                                                  TGPColor AStartColor, TGPColor AEndColor);

// A closed triangle pointing the glyph's way, its base on the opposite side.
std::unique_ptr<Gdiplus::GraphicsPath> CreateArrowPath(const TGPRect& ARect, TArrowGlyph AGlyph);
// The outline of one tab, open on the side towards the content; closed there only for
// an inactive tab when ACloseFigure is set.
std::unique_ptr<Gdiplus::GraphicsPath> CreateTabPath(const TGPRect& ARect, int ARadius, TTabPosition APosition,
                                                     bool AIsActive, bool ACloseFigure);
std::unique_ptr<Gdiplus::GraphicsPath> CreateRoundRectPath(const TGPRect& ARect, int ARadius);

// A GDI+ bitmap made from the bitmap's handle (and its palette, for pf1bit).
std::unique_ptr<Gdiplus::Bitmap> BitmapToGpBitmap(const TBitmap& ABitmap);

// Drops the gAMA chunk of a non-empty truecolour or palette PNG (colour types 2, 3, 6).
void RemovePngGamma(TPngImage& APng);
// Entry AIndex of a system image list as a PNG with the mask as alpha; the PNG stays as
// it was when the entry cannot be had.
void ImageListToPng(TPngImage& APng, HIMAGELIST AImageList, int AIndex);

// Removes one pending message AMsg (0: any) of the window (nullptr: any window of the
// thread) from the queue; a WM_QUIT taken that way is posted again.
void RemovePendingClick(HWND AWnd, UINT AMsg);

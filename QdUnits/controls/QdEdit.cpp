/*
 * The edit is a single-line edit that owns its non-client area. On WM_NCCALCSIZE the default frame
 * is computed first; CalcNonClientRects then gives the layout the font's line height and the frame
 * sizes, stores the four strips around the line, and shrinks the client rectangle to the line. On
 * WM_NCPAINT those strips are painted after the default painting, in the edit's colour, with a
 * flat frame or a GDI+ rounded outline. Property setters and font changes go through RecalcFrame,
 * which forces the frame to be computed again.
 */
#include "QdUnits/controls/QdEdit.h"

#include "platform/graphics/GdiPlus.h"
#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/controls/QdEditLayout.h"

namespace {

// Holds a DC for the whole window, non-client area included, and releases it when it goes out of
// scope.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : FWindow(window), FDC(GetWindowDC(window)) {}
  ~TWindowDC() {
    if (FDC) ReleaseDC(FWindow, FDC);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC get() const { return FDC; }

 private:
  HWND FWindow;
  HDC FDC;
};

}  // namespace

TQdCustomEdit::TQdCustomEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {
  SetHeight(23);
}

TQdCustomEdit::~TQdCustomEdit() = default;

void TQdCustomEdit::RecalcFrame() {
  // SWP_FRAMECHANGED sends WM_NCCALCSIZE, which reruns CalcNonClientRects. Without a handle
  // nothing happens, and the frame is computed when the window is created.
  if (!HandleAllocated()) return;
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TQdCustomEdit::SetFlatBorderColor(TColor value) {
  FFlatBorderColor = value;
  // While loading, the frame is not recomputed yet.
  if (!IsLoading()) RecalcFrame();
}

void TQdCustomEdit::SetFlatStyle(TQdFlatStyle value) {
  FFlatStyle = value;
  if (!IsLoading()) RecalcFrame();
}

void TQdCustomEdit::SetVerticalAlignment(TVerticalAlignment value) {
  FVerticalAlignment = value;
  if (!IsLoading()) RecalcFrame();
}

void TQdCustomEdit::SetCornerRadius(int value) {
  FCornerRadius = value;
  RecalcFrame();
}

int TQdCustomEdit::TextLineHeight() const {
  // Measured on a memory context: the frame is calculated while the window is being made.
  // The font's own handle is still the old one while a change is reported.
  TMemoryDC dc(CreateCompatibleDC(nullptr));
  const LOGFONTW logFont = Font().LogFont();
  TGdiObject<HFONT> font(CreateFontIndirectW(&logFont));
  // If either resource cannot be made, the height is 0.
  if (!dc || !font) return 0;
  HGDIOBJ old = SelectObject(dc.get(), font.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  SelectObject(dc.get(), old);
  return metrics.tmHeight;
}

int TQdCustomEdit::FrameWidth() const {
  // A standard border counts twice the system border height, a flat style counts 1, and
  // qfsFlatNone counts 0.
  if (BorderStyle() == bsSingle) return 2 * GetSystemMetrics(SM_CYBORDER);
  return FFlatStyle == qfsFlatNone ? 0 : 1;
}

void TQdCustomEdit::CalcNonClientRects(TRect& ARect) {
  TQdEditFrame frame;
  if (BorderStyle() == bsSingle) {
    frame.Border = 2 * GetSystemMetrics(SM_CYBORDER);
  } else if (FFlatStyle == qfsFlatNone) {
    frame.Side = 1;
  } else {
    frame.Side = 2;
    frame.Inset = 1;
  }
  const TQdEditLayout layout = QdEditLayout(ARect, TextLineHeight(), frame, FVerticalAlignment);
  FTopRect = layout.Top;
  FBottomRect = layout.Bottom;
  FLeftRect = layout.Left;
  FRightRect = layout.Right;
  ARect = layout.Client;
}

void TQdCustomEdit::PaintNonClient() {
  TWindowDC dc(Handle());
  if (!dc.get()) return;
  TCanvas canvas(dc.get());
  const TRect strips[] = {FTopRect, FBottomRect, FLeftRect, FRightRect};
  // Strips that are not rounded are filled in the edit colour. qfsFlatNormal then frames the whole
  // window, from the top strip's top-left corner to the bottom strip's bottom-right corner.
  if (BorderStyle() == bsSingle || FFlatStyle != qfsFlatRounded) {
    canvas.Brush().SetColor(Color());
    for (const TRect& strip : strips) canvas.FillRect(strip);
    if (BorderStyle() == bsNone && FFlatStyle == qfsFlatNormal) {
      canvas.Brush().SetColor(FFlatBorderColor);
      canvas.FrameRect({FTopRect.Left, FTopRect.Top, FBottomRect.Right, FBottomRect.Bottom});
    }
    return;
  }
  // Rounded: the corners outside the curve take the parent's colour.
  canvas.Brush().SetColor(Parent() ? Parent()->Color() : clBtnFace);
  canvas.FillRect(FTopRect);
  canvas.FillRect(FBottomRect);
  // Clips out the text line, so that the GDI+ fill touches only the strips.
  ExcludeClipRect(dc.get(), FLeftRect.Right, FTopRect.Bottom, FRightRect.Left, FBottomRect.Top);
  RECT window;
  GetWindowRect(Handle(), &window);
  // The rectangle is window-relative, because the DC from GetWindowDC has its origin at the
  // window's top-left corner.
  const TRect bounds{0, 0, window.right - window.left, window.bottom - window.top};
  TGdiPlus gdiplus;
  Gdiplus::Graphics graphics(dc.get());
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // RectToGpRect takes one pixel off the right and bottom, so that the one-pixel pen stays inside
  // the window.
  auto path = CreateRoundRectPath(RectToGpRect(bounds), FCornerRadius);
  auto brush = CreateGpSolidBrush(ColorToArgb(Color()));
  auto pen = CreateGpPen(ColorToArgb(FFlatBorderColor), 1);
  graphics.FillPath(brush.get(), path.get());
  graphics.DrawPath(pen.get(), path.get());
}

void TQdCustomEdit::DoContextPopup(TPoint MousePos, bool& Handled) {
  // Handled without a menu: nothing shows; not handled: the popup menu or the edit's own.
  Handled = !PopupMenu() && !FDefaultContextMenuEnabled;
}

void TQdCustomEdit::FontChanged() {
  TCustomEdit::FontChanged();
  FCanvas->Font().Assign(Font());
  const int frame = FrameWidth();
  const int text = TextLineHeight();
  // Grows the height only. For example, with frame 1, a font of 20 and a height of 21, 21 - 2 = 19
  // < 20, so the height becomes 22.
  if (text > Height() - 2 * frame) SetHeight(text + 2 * frame);
  // The strips depend on the line height, so they are computed again for the new font.
  RecalcFrame();
}

void TQdCustomEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      // The default handler first takes off the standard border, and the layout then shrinks its
      // result further.
      DefaultHandler(Message);
      // With or without NCCALCSIZE_PARAMS, the proposed rectangle comes first.
      auto* proposed = reinterpret_cast<RECT*>(Message.LParam);
      TRect rect = ToTRect(*proposed);
      CalcNonClientRects(rect);
      *proposed = ToRECT(rect);
      Message.Result = 0;
      return;
    }
    case WM_NCPAINT:
      DefaultHandler(Message);
      // The default painting comes first, and the strips are painted over it.
      PaintNonClient();
      Message.Result = 0;
      return;
    case WM_SIZE:
      TCustomEdit::WndProc(Message);
      if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
      return;
  }
  TCustomEdit::WndProc(Message);
}

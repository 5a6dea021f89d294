/*
 * Installs a custom hint window for the application and supplies its look. The setter registers
 * TQdHintWindow as the application's hint window class and records itself in a file-wide current
 * pointer; a hint window owned by the application reads colours and font from that setter while
 * sizing and painting, any other one uses its own fields. A setter's changes therefore need no
 * call to the windows: they show at the next hint.
 */
#include "QdUnits/controls/QdHintWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemInfo.h"

namespace {

// Set by each setter's constructor and cleared only by the destructor of the setter it points to,
// so destroying an older setter leaves a newer one current, and destroying the newest leaves null,
// not an older one.
TQdHintWindowSetter* GCurrentSetter = nullptr;

// The text starts this far in from the left and top edges.
constexpr int kTextMargin = 3;

}  // namespace

TQdHintWindowSetter::TQdHintWindowSetter(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  GCurrentSetter = this;
  // Starts from the screen's hint font.
  FFont->Assign(Screen().HintFont());
  // Switching the hints off and on makes the application's hint window anew.
  THintController& hints = Application().Hints();
  hints.SetShowHint(false);
  hints.SetHintWindowClass([](TComponent* owner) -> THintWindow* { return CreateComponent<TQdHintWindow>(owner); });
  hints.SetShowHint(true);
}

TQdHintWindowSetter::~TQdHintWindowSetter() {
  // Hints go back to their own colours rather than reading a setter that is gone.
  if (GCurrentSetter == this) GCurrentSetter = nullptr;
}

TQdHintWindowSetter* TQdHintWindowSetter::Current() { return GCurrentSetter; }

void TQdHintWindowSetter::SetFont(const TFont& value) {
  // Guards against assigning the setter's own font to itself.
  if (&value != FFont.get()) FFont->Assign(value);
}

void TQdHintWindowSetter::AdjustDefaultColors() {
  FGradientDirection = gdVertical;
  if (!VisualStylesEnabled()) {
    FBorderTopColor = clBlack;
    FBorderBottomColor = clBlack;
    FBackgroundStartColor = clInfoBk;
    FBackgroundEndColor = clInfoBk;
  } else if (WindowsVersion().Major < 6) {
    FBorderTopColor = 0xE2EFF1;
    FBorderBottomColor = 0x646F71;
    FBackgroundStartColor = clInfoBk;
    FBackgroundEndColor = clInfoBk;
  } else {
    FBorderTopColor = 0xB4B4B4;
    FBorderBottomColor = 0x646464;
    FBackgroundStartColor = 0xFFFFFF;
    FBackgroundEndColor = 0xF0E5E4;
  }
}

// ---------------------------------------------------------------------------

TQdHintWindow::TQdHintWindow(TComponent* AOwner)
    : THintWindow(AOwner), FIsApplicationHint(dynamic_cast<TApplication*>(AOwner) != nullptr) {
  // The base window already took the screen's hint font.
  SetDoubleBuffered(true);
  // Text is drawn without filling its background, so the gradient stays visible behind it.
  Canvas().Brush().SetStyle(bsClear);
}

template <class T>
void TQdHintWindow::Change(T& field, T value) {
  if (field == value) return;
  field = value;
  Invalidate();
}

void TQdHintWindow::SetGradientDirection(TGradientDirection value) { Change(FGradientDirection, value); }
void TQdHintWindow::SetBorderTopColor(TColor value) { Change(FBorderTopColor, value); }
void TQdHintWindow::SetBorderBottomColor(TColor value) { Change(FBorderBottomColor, value); }
void TQdHintWindow::SetBackgroundStartColor(TColor value) { Change(FBackgroundStartColor, value); }
void TQdHintWindow::SetBackgroundEndColor(TColor value) { Change(FBackgroundEndColor, value); }

const TQdHintWindowSetter* TQdHintWindow::Setter() const {
  // FIsApplicationHint is fixed at construction from the owner's type.
  return FIsApplicationHint ? TQdHintWindowSetter::Current() : nullptr;
}

void TQdHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // The frame is drawn inside the client area by Paint, and NCPaint paints nothing.
  Params.Style &= ~static_cast<DWORD>(WS_BORDER);
}

TRect TQdHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  const TQdHintWindowSetter* setter = Setter();
  // The font is set before the base measures the text, so the size matches the font Paint uses.
  Canvas().Font().Assign(setter ? setter->Font() : Font());
  TRect r = THintWindow::CalcHintRect(MaxWidth, AHint, AData);
  // Without a border the text needs as much room below it as above.
  r.Bottom += 2 * kTextMargin - 2;
  return r;
}

void TQdHintWindow::Paint() {
  const TQdHintWindowSetter* setter = Setter();
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(setter ? setter->Font() : Font());
  TRect r = ClientRect();
  if (setter) {
    canvas.GradientFill(r, setter->BackgroundStartColor(), setter->BackgroundEndColor(), setter->GradientDirection());
    Frame3D(canvas, r, setter->BorderTopColor(), setter->BorderBottomColor(), 1);
  } else {
    canvas.GradientFill(r, FBackgroundStartColor, FBackgroundEndColor, FGradientDirection);
    Frame3D(canvas, r, FBorderTopColor, FBorderBottomColor, 1);
  }
  // A fresh ClientRect, shifted only at the left and top; the right edge stays as the word-wrap
  // width.
  TRect text = ClientRect();
  text.Left += kTextMargin;
  text.Top += kTextMargin;
  canvas.Brush().SetStyle(bsClear);
  canvas.DrawText(Caption(), text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// A window with a tab strip on each edge, for a look at them: a scroll button on the top
// strip, close glyphs on the bottom one with a hot tab and its hot glyph, modified tabs,
// and on the left strip the drop marker of a drag in progress.
#include <windows.h>

#include <cmath>
#include <memory>

#include "platform/graphics/PngImage.h"
#include "platform/ui/Application.h"
#include "tests/controls/DemoForm.h"
#include "platform/ui/DragControl.h"
#include "platform/ui/Forms.h"
#include "QdUnits/controls/QdTabSet.h"

namespace {

// A 10 x 10 cross on a round back, anti-aliased through the alpha.
std::unique_ptr<TPngImage> CloseGlyph(TColor back, TColor cross) {
  auto png = std::make_unique<TPngImage>();
  png->CreateBlank(pctRGBAlpha, 8, 10, 10);
  for (int y = 0; y < 10; ++y) {
    uint8_t* row = png->Scanline(y);
    uint8_t* alpha = png->AlphaScanline(y);
    for (int x = 0; x < 10; ++x) {
      const double cx = x + 0.5 - 5, cy = y + 0.5 - 5;
      const bool onCross = std::abs(std::abs(cx) - std::abs(cy)) < 1.0 && std::abs(cx) < 3.2;
      const bool onBack = std::hypot(cx, cy) < 5.0;
      const TColor c = onCross ? cross : back;
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
      alpha[x] = onCross ? 255 : (onBack && back != clNone ? 200 : 0);
    }
  }
  return png;
}

// The mouse is needed for the drag below: the hot tab of another strip is shown by
// handing that strip a move directly.
class TDemoTabSet : public TQdTabSet {
 public:
  using TQdTabSet::TQdTabSet;
  void HoverAt(TPoint p) { MouseMove(0, p.X, p.Y); }
};

TDemoTabSet* AddStrip(TForm* form, TTabPosition position, int tabs) {
  auto* strip = CreateComponent<TDemoTabSet>(form);
  strip->SetParent(form);
  strip->TabOptions().SetTabPosition(position);
  strip->SetShowHint(true);
  for (int i = 0; i < tabs; ++i) strip->AddTab(u"タブ " + IntToStr(i + 1) + (i == 2 ? u" 長い名前のファイル一覧" : u""));
  return strip;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    TApplication& app = Application();
    TForm* form = NewDemoForm(u"KolaPeek2 tab strips", clWhite, Rect(40, 40, 800, 560));
    form->SetClientSize(720, 480);

    TDemoTabSet* top = AddStrip(form, tpTop, 14);
    top->SetTabSteps(1);
    top->SetTabIndex(1);
    top->Tabs().Items(3)->SetModified(true);

    TDemoTabSet* bottom = AddStrip(form, tpBottom, 5);
    bottom->SetGlyphActive(*CloseGlyph(clNone, 0x404040));
    bottom->SetGlyphInactive(*CloseGlyph(clNone, 0x909090));
    bottom->SetGlyphHot(*CloseGlyph(0x3030D0, clWhite));
    bottom->SetGlyphDown(*CloseGlyph(0x202090, clWhite));
    bottom->SetTabIndex(0);
    bottom->Tabs().Items(2)->SetModified(true);

    TDemoTabSet* left = AddStrip(form, tpLeft, 6);
    left->TabOptions().SetTabWidth(130);
    left->SetTabIndex(1);

    TDemoTabSet* right = AddStrip(form, tpRight, 4);
    right->SetTabIndex(0);
    form->Show();
    app.ProcessMessages();

    // The bottom strip's third tab is hot, with the mouse on its glyph.
    const TRect glyph = bottom->GetGlyphRect(2);
    bottom->HoverAt({glyph.Left + 4, glyph.Top + 4});
    // The left strip's current tab is dragged over its fifth tab (the marker); the cursor
    // really is there, so the drag stays.
    const TRect over = left->GetTabRect(4);
    const TPoint screen = left->ClientToScreen({over.Left + 20, over.Top + 10});
    SetCursorPos(screen.X, screen.Y);
    BeginDrag(*left, screen);
    app.Run();
    app.Finalize();
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 1;
  }
  return 0;
}

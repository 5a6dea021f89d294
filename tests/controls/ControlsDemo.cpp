// A window holding the frame controls, for a look at them: PNG buttons with glyphs drawn
// here, a panel shortening a long path, a splitter between two panels, spacer lines and
// an application hint.
#include <windows.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/ui/Application.h"
#include "tests/controls/DemoForm.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/graphics/PngImage.h"
#include "QdUnits/controls/QdHintWindow.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdPngButton.h"
#include "QdUnits/controls/QdSpacer.h"
#include "QdUnits/controls/QdSplitter.h"

namespace {

// Controls aligned to the same edge line up in the order of their places: a new one
// starts beyond the others.
constexpr int kFar = 2000;

// A 16 x 16 glyph whose coverage (0..1 at a pixel centre) comes from a shape function;
// the edges get partial alpha.
std::unique_ptr<TPngImage> DrawGlyph(TColor color, const std::function<double(double, double)>& coverage) {
  auto png = std::make_unique<TPngImage>();
  png->CreateBlank(pctRGBAlpha, 8, 16, 16);
  for (int y = 0; y < 16; ++y) {
    uint8_t* row = png->Scanline(y);
    uint8_t* alpha = png->AlphaScanline(y);
    for (int x = 0; x < 16; ++x) {
      // Four samples per pixel smooth the edge.
      double sum = 0;
      for (double sy : {0.25, 0.75})
        for (double sx : {0.25, 0.75}) sum += coverage(x + sx, y + sy);
      row[3 * x] = GetBValue(color);
      row[3 * x + 1] = GetGValue(color);
      row[3 * x + 2] = GetRValue(color);
      alpha[x] = static_cast<uint8_t>(std::lround(255 * sum / 4));
    }
  }
  return png;
}

double Circle(double x, double y) { return std::hypot(x - 8, y - 8) <= 6.5 ? 1 : 0; }
double RightArrow(double x, double y) { return x >= 4 && x <= 13 && std::abs(y - 8) <= (13 - x) * 0.6 ? 1 : 0; }
double LeftArrow(double x, double y) { return RightArrow(16 - x, y); }
double Square(double x, double y) { return x >= 3 && x <= 13 && y >= 3 && y <= 13 ? 1 : 0; }

TQdPngButton* AddButton(TWinControl* parent, TAlign align, TColor color, double (*shape)(double, double)) {
  auto* button = CreateComponent<TQdPngButton>(parent);
  button->SetBounds(kFar, 0, 28, 26);
  button->SetAlign(align);
  button->SetGlyphUp(*DrawGlyph(color, shape));
  button->SetParent(parent);
  return button;
}

TQdSpacer* AddSpacer(TWinControl* parent, TAlign align, int size, TLineShape shape, TLineDirection direction) {
  auto* spacer = CreateComponent<TQdSpacer>(parent);
  spacer->SetBounds(kFar, kFar, size, size);
  spacer->SetAlign(align);
  spacer->SetLineShape(shape);
  spacer->SetLineDirection(direction);
  spacer->SetParent(parent);
  return spacer;
}

TQdPanel* AddPanel(TWinControl* parent, TAlign align, int size, const String& caption) {
  auto* panel = CreateComponent<TQdPanel>(parent);
  panel->SetBounds(kFar, kFar, size, size);
  panel->SetAlign(align);
  panel->SetCaption(caption);
  panel->SetParent(parent);
  return panel;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    TApplication& app = Application();
    TForm* form = NewDemoForm(u"KolaPeek2 controls", clBtnFace, Rect(40, 40, 640, 440));
    form->SetClientSize(560, 340);

    auto* hints = CreateComponent<TQdHintWindowSetter>(form);
    hints->AdjustDefaultColors();
    hints->SetBorderTopColor(0xB4B4B4);
    hints->SetBorderBottomColor(0x646464);
    hints->SetBackgroundStartColor(0xFFFFFF);
    hints->SetBackgroundEndColor(0xF0E5E4);
    hints->SetFont(form->Font());
    app.Hints().HintHidePause = 0;  // the hint stays while the cursor rests

    // A tool bar: glyph buttons, a check button that is down, a disabled one, a drop-down.
    TQdPanel* bar = AddPanel(form, alTop, 34, u"");
    bar->ViewOptions().SetDrawingStyle(dsGradient);
    bar->ViewOptions().SetGradientStartColor(0xFFFFFF);
    bar->ViewOptions().SetGradientEndColor(0xE8D8C8);
    AddSpacer(bar, alLeft, 4, lsNone, ldVertical);
    AddButton(bar, alLeft, 0xC06020, LeftArrow);
    TQdPngButton* next = AddButton(bar, alLeft, 0xC06020, RightArrow);
    next->SetHint(u"次のファイルを開きます (Ctrl+→)");
    next->SetShowHint(true);
    AddSpacer(bar, alLeft, 8, lsDouble, ldVertical);
    TQdPngButton* check = AddButton(bar, alLeft, 0x2080E0, Circle);
    check->SetButtonStyle(pbsFlatCheck);
    check->SetDown(true);
    TQdPngButton* off = AddButton(bar, alLeft, 0x208020, Square);
    off->SetEnabled(false);
    AddSpacer(bar, alLeft, 8, lsDouble, ldVertical);
    static TPopupMenu menu;
    menu.Items().Add(u"Shift_JIS");
    menu.Items().Add(u"UTF-8");
    TQdPngButton* drop = AddButton(bar, alLeft, 0x6030A0, Square);
    drop->SetCaption(u"文字コード");
    drop->SetWidth(104);
    drop->SetButtonStyle(pbsDropdown);
    drop->SetDropDownMenu(&menu);
    AddButton(bar, alRight, 0x3030C0, Square)->SetCaption(u"");

    AddSpacer(form, alTop, 6, lsDouble, ldHorizontal);

    // The information bar: a path too long for its panel, shortened inside.
    TQdPanel* info = AddPanel(form, alBottom, 26, u"");
    info->SetBevelOuter(bvNone);
    TQdPanel* kind = AddPanel(info, alLeft, 110, u"PNG 画像");
    kind->SetBevelOuter(bvLowered);
    TQdPanel* path = AddPanel(info, alClient, 0,
                              u"C:\\Users\\kola\\Pictures\\Holidays\\2023 Summer\\Kyoto\\Higashiyama\\Kiyomizu-dera\\"
                              u"清水寺の夕暮れ.png");
    path->SetBevelOuter(bvLowered);
    path->SetAlignment(taLeftJustify);
    path->ViewOptions().SetCaptionMarginLeft(4);
    path->ViewOptions().SetCaptionEllipsisStyle(esPath);
    AddSpacer(form, alBottom, 2, lsSingle, ldHorizontal);

    // Two panels with a splitter between them.
    TQdPanel* left = AddPanel(form, alLeft, 200, u"一覧");
    left->SetBevelOuter(bvLowered);
    auto* splitter = CreateComponent<TQdSplitter>(form);
    splitter->SetBounds(kFar, 0, 7, 100);
    splitter->SetShowGrab(true);
    splitter->SetAlign(alLeft);
    splitter->SetParent(form);
    TQdPanel* content =
        AddPanel(form, alClient, 0, u"A caption longer than its panel is wide ends in an ellipsis, as this one does");
    content->SetBevelOuter(bvLowered);
    content->SetColor(clWindow);
    content->ViewOptions().SetCaptionEllipsisStyle(esEnd);
    content->ViewOptions().SetCaptionMarginLeft(8);
    content->ViewOptions().SetCaptionMarginRight(8);

    form->Show();
    app.ProcessMessages();
    // The cursor rests on the next-file button: it shows hot, and its hint comes.
    const TPoint over = next->ClientToScreen({next->Width() / 2, next->Height() / 2});
    SetCursorPos(over.X, over.Y);
    const TPoint inBar = bar->ScreenToClient(over);
    PostMessageW(bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(inBar.X, inBar.Y));

    app.Run();
    app.Finalize();
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 1;
  }
  return 0;
}

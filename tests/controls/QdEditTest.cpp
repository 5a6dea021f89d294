/*
 * Puts a real TQdEdit on a form and checks it from window captures and measured fonts: where the
 * text line sits for each vertical alignment, how the three flat frame styles paint, how the font
 * height changes the box, which context menu a right-click brings, and when the cue banner shows.
 * The fixture creates its form on the first call to Form and parents every control made through
 * Make on that same form. Most checks compare captured pixels with the colour constants, so each
 * test sets its colours before capturing.
 */
#include "QdUnits/controls/QdEdit.h"

#include <cmath>

#include "QdUnits/controls/QdHotkey.h"
#include "platform/ui/Menus.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

constexpr TColor kFace = 0x00C08040;    // the form
constexpr TColor kBox = 0x0000FFFF;     // the edit's colour
constexpr TColor kBorder = 0x000000FF;  // the flat frame

class QdEditTest : public GuiTest {
 protected:
  // The form is created on the first call and reused afterwards, so every control in a test shares
  // one window.
  TForm* Form() {
    if (!FForm) {
      FForm = NewForm(300, 200);
      FForm->SetColor(kFace);
    }
    return FForm;
  }
  template <class T = TQdEdit>
  T* Make(TRect bounds) {
    T* edit = CreateComponent<T>(Form());
    edit->SetBoundsRect(bounds);
    edit->SetParent(Form());
    return edit;
  }

 private:
  TForm* FForm = nullptr;
};

// Measures the line height the edit will use by selecting the font into a memory device context
// and reading tmHeight; the old object is selected back before the context is deleted.
int TextHeightOf(const TFont& font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmHeight;
}

// Rows of the window that show the selection's highlight.
std::pair<int, int> HighlightRows(TBitmap& picture) {
  // FindColor's bounding rectangle of the highlight gives the painted text line, with Bottom one
  // past the last highlighted row.
  const TRect found = FindColor(picture, ColorToRGB(clHighlight));
  return {found.Top, found.Bottom};
}

// nearbyint under the default rounding mode rounds halves to even, like the layout's centring: 25
// / 2 gives 12 and 27 / 2 gives 14.
int HalfEven(int v) { return static_cast<int>(std::nearbyint(v / 2.0)); }

TEST_F(QdEditTest, TheTextLineSitsWhereTheAlignmentSaysInAFortyPixelBox) {
  TQdEdit* edit = Make(Bounds(10, 10, 200, 40));
  edit->SetBorderStyle(bsNone);
  edit->SetFlatStyle(qfsFlatNormal);
  edit->Font().SetHeight(15);
  edit->SetHeight(40);
  edit->SetHideSelection(false);
  // With HideSelection off the selected text paints a highlight band, which the capture can find
  // without reading any glyphs.
  edit->SetText(u"Wg|");
  edit->SelectAll();
  const int T = TextHeightOf(edit->Font());
  ASSERT_GT(T, 0);
  // T must stay below 38 so the line fits inside the 40-pixel box with its one-pixel frame above
  // and below.
  ASSERT_LT(T, 38);
  struct Case {
    TVerticalAlignment Alignment;
    int Top;  // 12, 1 and 24 for a font 15 pixels high
  } cases[] = {{taVerticalCenter, HalfEven(40 - T)}, {taAlignTop, 1}, {taAlignBottom, 40 - T - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Alignment);
    edit->SetVerticalAlignment(c.Alignment);
    auto picture = CaptureWindow(edit->Handle());
    EXPECT_EQ(HighlightRows(*picture), std::make_pair(c.Top, c.Top + T));
    POINT client{0, 0};
    // Mapping the client origin into the form and subtracting the edit's Top gives the client's
    // offset inside the window, which must agree with the painted highlight.
    MapWindowPoints(edit->Handle(), Form()->Handle(), &client, 1);
    EXPECT_EQ(client.y - edit->Top(), c.Top);
    // Whatever the alignment, the client area stays exactly one text line high.
    EXPECT_EQ(edit->ClientHeight(), T);
  }
  // The worked value 12 holds only when the font really measures 15 pixels.
  if (T == 15) {
    EXPECT_EQ(cases[0].Top, 12);
  }
}

TEST_F(QdEditTest, ThreeFlatFramesAroundTheLine) {
  TQdEdit* edit = Make(Bounds(10, 10, 120, 40));
  edit->SetBorderStyle(bsNone);
  edit->SetColor(kBox);
  edit->SetFlatBorderColor(kBorder);
  const int W = 120, H = 40;

  // With no flat frame the corners and the side strips take the box colour, and the border colour
  // appears nowhere.
  edit->SetFlatStyle(qfsFlatNone);
  auto none = CaptureWindow(edit->Handle());
  EXPECT_EQ(PixelAt(*none, 0, 0), kBox);
  EXPECT_EQ(PixelAt(*none, W - 1, H - 1), kBox);
  EXPECT_EQ(PixelAt(*none, 0, H / 2), kBox);  // the side strips too
  EXPECT_EQ(FindColor(*none, kBorder).Width(), 0);

  // The normal flat frame is one pixel wide on every edge and corner, and the pixel just inside it
  // is box colour again.
  edit->SetFlatStyle(qfsFlatNormal);
  auto normal = CaptureWindow(edit->Handle());
  for (TPoint p : {TPoint{0, 0}, TPoint{W - 1, 0}, TPoint{0, H - 1}, TPoint{W - 1, H - 1}, TPoint{W / 2, 0},
                   TPoint{0, H / 2}})
    EXPECT_EQ(PixelAt(*normal, p.X, p.Y), kBorder) << p.X << "," << p.Y;
  EXPECT_EQ(PixelAt(*normal, 1, 1), kBox);
  EXPECT_EQ(PixelAt(*normal, W - 2, H - 2), kBox);

  edit->SetFlatStyle(qfsFlatRounded);
  edit->SetCornerRadius(8);
  auto rounded = CaptureWindow(edit->Handle());
  EXPECT_EQ(PixelAt(*rounded, 0, 0), ColorToRGB(kFace));  // outside the curve
  EXPECT_EQ(PixelAt(*rounded, W - 1, H - 1), ColorToRGB(kFace));
  EXPECT_EQ(PixelAt(*rounded, W / 2, 3), kBox);
  const TColor edge = PixelAt(*rounded, W / 2, 0);
  // Smoothing may blend the outline, so the test asks only that it be mostly red.
  EXPECT_GT(GetRValue(edge), 128);  // the red outline, whatever the smoothing did
  EXPECT_LT(GetGValue(edge), 128);
}

TEST_F(QdEditTest, ATallerFontGrowsTheBoxASmallerOneNeverShrinksIt) {
  TQdEdit* edit = Make(Bounds(10, 10, 120, 23));
  edit->SetBorderStyle(bsNone);
  edit->SetFlatStyle(qfsFlatNormal);
  edit->Font().SetHeight(40);
  const int T = TextHeightOf(edit->Font());
  // The font must be taller than the 21 pixels of text room (23 minus the two frame pixels) for
  // the growth to show.
  ASSERT_GT(T, 21);
  // With a flat frame the box becomes the text height plus one pixel above and one below, and a
  // smaller font set afterwards leaves that height as it is.
  EXPECT_EQ(edit->Height(), T + 2);
  EXPECT_EQ(edit->ClientHeight(), T);
  edit->Font().SetHeight(10);
  EXPECT_EQ(edit->Height(), T + 2);

  TQdEdit* single = Make(Bounds(10, 80, 120, 23));
  single->Font().SetHeight(40);
  // With the standard border the growth adds four system border heights instead of two pixels.
  EXPECT_EQ(single->Height(), TextHeightOf(single->Font()) + 4 * GetSystemMetrics(SM_CYBORDER));
}

// Right-clicks the control and tells which menu showed: 0 none, 1 the popup menu given,
// 2 another (the edit's own).
class MenuProbe {
 public:
  // TMenuScript runs its callback once a menu window opens; the callback marks a menu as shown and
  // picks the first item with Down and Return. If that item is ours, its click handler has set
  // ourClick and the answer becomes 1. Pump lets the menu run before the script leaves its scope.
  int RightClick(TWinControl& control, TPopupMenu* ours) {
    int shown = 0;
    HWND oursWindow = nullptr;
    bool ourClick = false;
    if (ours) ours->Items().Items(0).OnClick = [&](TMenuItem&) { ourClick = true; };
    {
      TMenuScript script([&] {
        HWND menu = TMenuScript::MenuWindow();
        oursWindow = menu;
        shown = 2;
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
      });
      const TPoint screen = control.ClientToScreen({5, 5});
      SendMessageW(control.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control.Handle()),
                   PointToLParam(screen));
      Pump();
    }
    if (ourClick) shown = 1;
    return shown;
  }
};

// The plain edit shows no menu until its default menu is enabled, and a popup menu given to it
// takes the place of its own. The hot-key control never shows the default menu, even when enabled,
// but does show a given popup. OnContextPopup is raised in none of these cases.
TEST_F(QdEditTest, ARightClickShowsThePopupMenuOrTheEditsOwnOnlyWhenAllowed) {
  TQdEdit* edit = Make(Bounds(10, 10, 120, 23));
  auto* hotkey = Make<TQdHotKey>(Bounds(10, 50, 120, 23));
  int popups = 0;
  edit->OnContextPopup = [&](TComponent*, TPoint, bool&) { ++popups; };
  hotkey->OnContextPopup = [&](TComponent*, TPoint, bool&) { ++popups; };
  auto* menu = CreateComponent<TPopupMenu>(Form());
  menu->Items().Add(u"Ours");
  MenuProbe probe;

  EXPECT_EQ(probe.RightClick(*edit, nullptr), 0);
  edit->SetDefaultContextMenuEnabled(true);
  EXPECT_EQ(probe.RightClick(*edit, nullptr), 2);
  edit->SetPopupMenu(menu);
  EXPECT_EQ(probe.RightClick(*edit, menu), 1);

  hotkey->SetDefaultContextMenuEnabled(true);
  EXPECT_EQ(probe.RightClick(*hotkey, nullptr), 0);
  hotkey->SetPopupMenu(menu);
  EXPECT_EQ(probe.RightClick(*hotkey, menu), 1);
  EXPECT_EQ(popups, 0);
}

TEST_F(QdEditTest, TheCueBannerShowsWithoutVisualStyles) {
  TQdEdit* edit = Make(Bounds(10, 10, 150, 23));
  edit->SetBorderStyle(bsNone);
  edit->SetColor(kBox);
  TQdEdit* other = Make(Bounds(10, 50, 150, 23));
  // The other edit takes the focus, so the tested edit draws its banner while unfocused.
  other->SetFocus();
  const TRect line{2, 0, edit->ClientWidth() - 2, edit->ClientHeight()};
  // The capture covers the whole window, so the client line is shifted by the client origin's
  // offset within it; the count is then the number of pixels in the line that are not box colour,
  // which only the hint text can produce.
  auto clientOf = [&](TBitmap& picture) {
    POINT p{0, 0};
    MapWindowPoints(edit->Handle(), nullptr, &p, 1);
    RECT w;
    GetWindowRect(edit->Handle(), &w);
    TRect r = line;
    r.Offset(p.x - w.left, p.y - w.top);
    return CountOther(picture, kBox, r);
  };
  EXPECT_EQ(clientOf(*CaptureWindow(edit->Handle())), 0);
  edit->SetTextHint(u"Find");
  EXPECT_GT(clientOf(*CaptureWindow(edit->Handle())), 0);
  // Once both the text and the hint are cleared, the client line returns to plain box colour.
  edit->SetText(u"");
  edit->SetTextHint(u"");
  EXPECT_EQ(clientOf(*CaptureWindow(edit->Handle())), 0);
}

}  // namespace

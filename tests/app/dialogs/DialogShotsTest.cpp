// The zoom-rate, shortcut-key and version dialogs opened by the main window's own
// commands, with the texts of the language file the window wrote out: what their other
// tests do not measure (the grid's cell texts, the version dialog's title bar) is
// measured here, and when KP_SCREENSHOTS names a folder each is saved there as a PNG for
// a person to look at.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/dialogs/About.h"
#include "app/dialogs/ConfigCustomRate.h"
#include "app/dialogs/ConfigShortcut.h"
#include "platform/base/Stream.h"
#include "platform/graphics/PngImage.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/controls/QdGrid.h"
#include "tests/app/window/MainFormFixture.h"
#include "tests/app/dialogs/ModalScript.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// Saves the window as drawn into the folder KP_SCREENSHOTS names, as a PNG.
void SaveWindowShot(HWND window, const char16_t* name) {
  if (!std::getenv("KP_SCREENSHOTS")) return;
  SavePngShot(*CaptureWindow(window), name);
}

template <class T>
T* FindOwned(TComponent& owner) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (auto* found = dynamic_cast<T*>(owner.Components(i))) return found;
  return nullptr;
}

}  // namespace

class DialogShotsTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    Open({Path("c.png")});
    ASSERT_TRUE(PumpUntil([this] { return FForm->ImageView201->Visible(); }));
  }

  // Runs the window's command with the script acting in the open dialog of type T; the
  // script closes it by a real message.
  template <class T>
  void Run(const char16_t* action, const std::function<void(T&)>& script) {
    bool ran = false;
    RunInNextModalLoop([this, script, &ran] {
      T* dialog = FindOwned<T>(*FForm);
      if (!dialog) return;
      Pump();
      ran = IsWindowVisible(dialog->Handle()) != FALSE;
      script(*dialog);
      Pump();
      // A script that failed half-way leaves it open.
      if (FindOwned<T>(*FForm) == dialog && dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    FForm->Action(action).Execute();
    EXPECT_TRUE(ran);
    EXPECT_EQ(nullptr, FindOwned<T>(*FForm));  // freed
  }

  static void Click(TButton& button) { PostMessageW(button.Handle(), BM_CLICK, 0, 0); }
};

TEST_F(DialogShotsTest, ZoomRateDialogOpensFromItsCommandWithTheBuiltInTexts) {
  Run<TConfigCustomRateForm>(u"ActImageSubFitToCustom", [](TConfigCustomRateForm& dialog) {
    EXPECT_EQ(u"キャンセル", dialog.Button002->Caption());  // the built-in Japanese texts
    SaveWindowShot(dialog.Handle(), u"zoom-rate-dialog.png");
    Click(*dialog.Button002);
  });
}

TEST_F(DialogShotsTest, ShortcutKeyDialogShowsEachRowsTextsWholeInTheirCells) {
  Run<TConfigShortcutForm>(u"ActToolShowShortcutKey", [](TConfigShortcutForm& dialog) {
    EXPECT_EQ(u"わりあて", dialog.Button002->Caption());
    TQdGrid& grid = *dialog.Grid001;
    EXPECT_EQ(dialog.Font().Name(), grid.Canvas().Font().Name());
    EXPECT_EQ(dialog.Font().Height(), grid.Canvas().Font().Height());
    // A cell's text starts 4 pixels in and is centred in the row.
    constexpr int margin = 4;
    const TQdActList& rows = dialog.ActList();
    ASSERT_GT(rows.Count(), 0);
    for (int i = 0; i < rows.Count(); ++i) {
      const TQdActItem& row = rows.GetItem(i);
      SCOPED_TRACE(ToUtf8(row.Name));
      const TSize category = MeasureCaption(dialog.Font(), row.Category);
      const TSize caption = MeasureCaption(dialog.Font(), row.Caption);
      EXPECT_LE(margin + category.cx, grid.ColWidths(0));
      EXPECT_LE(margin + caption.cx, grid.ColWidths(1)) << ToUtf8(row.Caption);
      EXPECT_LE(std::max(category.cy, caption.cy), grid.DefaultRowHeight());
    }
    SaveWindowShot(dialog.Handle(), u"shortcut-key-dialog.png");
    // A click on a row's caption leaves both columns where they were.
    const TRect cell = grid.CellRect(1, grid.TopRow() + 3);
    ASSERT_FALSE(cell.IsEmpty());
    const LPARAM at = MAKELPARAM(cell.Left + cell.Width() / 2, (cell.Top + cell.Bottom) / 2);
    PostMessageW(grid.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(grid.Handle(), WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(grid.TopRow() + 3, grid.Row());
    EXPECT_EQ(0, grid.LeftCol());
    EXPECT_EQ(0, grid.CellRect(0, grid.Row()).Left);
    SaveWindowShot(dialog.Handle(), u"shortcut-key-dialog-clicked.png");
    Click(*dialog.Button003);
  });
}

TEST_F(DialogShotsTest, VersionDialogShowsItsWholeCaptionInTheTitleBar) {
  Run<TAboutForm>(u"ActHelpShowVersionInfo", [](TAboutForm& dialog) {
    EXPECT_EQ(u"KolaPeek2の バージョン じょーほー", dialog.Caption());
    EXPECT_LT(TitleTextWidth(dialog.Handle()) + TitleButtonsWidth(), dialog.Width());
    SaveWindowShot(dialog.Handle(), u"version-dialog.png");
    Click(*dialog.OKButton);
  });
}

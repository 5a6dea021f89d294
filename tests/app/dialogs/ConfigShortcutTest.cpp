/*
 * Drives the shortcut-key dialog that ExecuteConfigShortcut opens from a real main window. The
 * tests check the action list and its layout, the key field, and assigning, overwriting and
 * deleting keys. They also check refusals for keys already held elsewhere, the key file and
 * placement written on closing, and captions taken from a language file. The fixture saves every
 * action's keys, resets them to the defaults before each test and puts the saved keys back before
 * the window closes. Run schedules a script for the dialog's modal loop and checks that the dialog
 * was shown and then freed. Message boxes go to an answerer that Answer feeds with a queue of
 * replies and that records each call in FCalls; one test instead answers a real box, found by a
 * timer through AnswerBox.
 */
#include "app/dialogs/ConfigShortcut.h"

#include <cwchar>
#include <functional>
#include <map>
#include <memory>

#include "app/common/KPLib.h"
#include "app/dialogs/LangDialogs.h"
#include "app/formats/IniValues.h"
#include "app/settings/IniStore.h"
#include "app/settings/ShortCutKeys.h"
#include "app/window/MainDialogs.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdHotkey.h"
#include "tests/app/window/MainFormFixture.h"
#include "tests/app/dialogs/ModalScript.h"
#include "tests/app/dialogs/OnWorkArea.h"
#include "tests/app/settings/IniTestFiles.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// A real message box: its text and owner, answered by a button message.
struct TRealBox {
  // Command posted to the box as its answer.
  UINT Button = IDOK;
  bool Found = false;
  String Text;
  HWND Owner = nullptr;
};
// Set only while the timer runs, so PressRealBox does nothing at other times.
TRealBox* gRealBox = nullptr;

// Enumeration callback: it skips windows that are hidden or not of the class compared against. For
// the first match it records the text item, the owner and the fact it was found, posts the chosen
// button as a command, and returns FALSE to stop the enumeration.
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(window, cls, 32);
  if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  wchar_t text[512] = {};
  GetDlgItemTextW(window, 0xFFFF, text, 512);
  gRealBox->Found = true;
  gRealBox->Text = ToString(text);
  gRealBox->Owner = GetWindow(window, GW_OWNER);
  PostMessageW(window, WM_COMMAND, gRealBox->Button, 0);
  return FALSE;
}

void CALLBACK PressRealBox(HWND, UINT, UINT_PTR, DWORD) {
  // Each tick searches this thread's windows until a box is found; later ticks do nothing.
  if (gRealBox && !gRealBox->Found) EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
}

// The built-in texts of the boxes.
String DeleteText(const String& item) { return u"さくじょ します: [" + item + u"]\r\n\r\nよろしー ですか？"; }
// Each text takes an item in the form Item builds and puts it in brackets.
String OverwriteText(const String& item) { return u"うわがき します: [" + item + u"]\r\n\r\nよろしー ですか？"; }
String WarnText(const String& item) {
  return u"おなじ ものが あります: [" + item + u"]\r\n\r\nしょりを しゅーりょー します";
}

// Drops the accelerator suffix, such as "(&T)" on the Tab menu's caption.
String WithoutAccel(String text) {
  DeleteAccelSuffix(text);
  return text;
}

// The key the tests expect ActFileQuitAll to hold by default.
const TShortCut kCtrlQ = ShortCut('Q', ssCtrl);

}  // namespace

class ConfigShortcutTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    FKeyFile = Path("shortcut-keys.ini");
    DeleteFileW(W(FKeyFile));
    // Opens the main window without files.
    Open({});
    // Whatever keys the window read, the tests start from the defaults alone; the
    // window gets its own back before it closes and saves them.
    TActionList& actions = *FForm->ActionList1;
    for (int i = 0; i < actions.Count(); ++i) {
      TAction& action = actions.Items(i);
      FSavedKeys[action.Name()] = {action.ShortCut(), action.SecondaryShortCuts()};
      action.SetShortCut(scNone);
      action.SecondaryShortCuts().clear();
    }
    // Defaults are applied after every key is cleared, so only default keys remain.
    SetDefaultShortCutKeys(actions);
  }
  void TearDown() override {
    // FForm is checked because the window may already be gone; the saved keys go back before
    // MainFormTest::TearDown runs.
    if (FForm)
      for (auto& [name, keys] : FSavedKeys) {
        FForm->Action(name).SetShortCut(keys.first);
        FForm->Action(name).SecondaryShortCuts() = keys.second;
      }
    MainFormTest::TearDown();
    DeleteFileW(W(FKeyFile));
  }

  // Finds the dialog among the main window's components; returns nullptr once it has been freed.
  TConfigShortcutForm* Dialog() const {
    for (int i = 0; i < FForm->ComponentCount(); ++i)
      if (auto* form = dynamic_cast<TConfigShortcutForm*>(FForm->Components(i))) return form;
    return nullptr;
  }

  // Runs the command with the script acting in the open dialog; a script that leaves
  // the dialog open gets it closed.
  void Run(const std::function<void(TConfigShortcutForm&)>& script) {
    // ran stays false if no dialog was found or the dialog was not visible, and the check after
    // the command then fails.
    bool ran = false;
    RunInNextModalLoop([this, script, &ran] {
      TConfigShortcutForm* dialog = Dialog();
      if (!dialog) return;
      Pump();
      ran = IsWindowVisible(dialog->Handle()) != FALSE;
      script(*dialog);
      // mrAbort ends the modal loop when the script left the dialog open; the second Dialog() call
      // covers a script that already closed it.
      if (Dialog() == dialog && dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    // The key file path is passed so the dialog writes there on closing.
    ExecuteConfigShortcut(*FForm, FKeyFile);
    EXPECT_TRUE(ran);
    EXPECT_EQ(nullptr, Dialog());  // freed
  }

  // Boxes answered through the seam, in turn; each is recorded.
  struct TBoxCall {
    String Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
  };
  // Answers are used in order, and any box beyond the queue gets mrOk, so Answer({}) answers every
  // box with OK. Each call replaces the answerer and clears the recorded calls.
  void Answer(std::vector<TModalResult> answers) {
    FAnswers = std::move(answers);
    FCalls.clear();
    SetMessageBoxAnswerer([this](const String& text, TMsgDlgType type, TMsgDlgButtons buttons, const String&) {
      FCalls.push_back({text, type, buttons});
      if (FAnswers.empty()) return mrOk;
      const TModalResult answer = FAnswers.front();
      FAnswers.erase(FAnswers.begin());
      return answer;
    });
  }

  static int RowOf(const TConfigShortcutForm& dialog, const char16_t* name) {
    // ClickRow treats a negative index as a name that is not in the list.
    return dialog.ActList().IndexOfName(name);
  }

  // Makes the row current and clicks it, as the user does.
  static void ClickRow(TConfigShortcutForm& dialog, const char16_t* name) {
    const int row = RowOf(dialog, name);
    ASSERT_GE(row, 0) << ToUtf8(name);
    TQdGrid& grid = *dialog.Grid001;
    // Scrolls so the row is visible without going past the last page: with 68 rows and 10 visible,
    // the top row is at most 58, so row 65 shows as the eighth visible row.
    grid.SetTopRow(std::min<int64_t>(row, grid.RowCount() - grid.VisibleRowCount()));
    const TRect cell = grid.CellRect(1, row);
    ASSERT_FALSE(cell.IsEmpty());
    // Clicks 5 pixels into column 1, halfway down the cell.
    const int x = cell.Left + 5, y = (cell.Top + cell.Bottom) / 2;
    SendMouse(grid, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouse(grid, WM_LBUTTONUP, x, y);
    ASSERT_EQ(row, grid.Row());
  }

  // Presses the modifiers, then the key, and lets go of them all in the key box.
  static void PressKey(TConfigShortcutForm& dialog, WORD key, TShiftState shift) {
    ASSERT_TRUE(FocusControl(*dialog.HotKey001));
    const HWND box = dialog.HotKey001->Handle();
    TShiftState held = 0;
    // Modifiers go down Ctrl first, then Shift. Each key-down carries the state including the key
    // being pressed: Ctrl, then Ctrl with Shift.
    for (auto [modifier, vk] : {std::pair{ssCtrl, VK_CONTROL}, std::pair{ssShift, VK_SHIFT}})
      if (shift & modifier) SendKeyDown(box, static_cast<WORD>(vk), held |= modifier);
    SendKeyDown(box, key, held);
    SendKeyUp(box, key, held);
    // Released in the reverse order; each key-up carries the state with that modifier already
    // removed, ending at 0.
    for (auto [modifier, vk] : {std::pair{ssShift, VK_SHIFT}, std::pair{ssCtrl, VK_CONTROL}})
      if (shift & modifier) SendKeyUp(box, static_cast<WORD>(vk), held &= ~modifier);
  }

  static void Click(TButton& button) { SendMessageW(button.Handle(), BM_CLICK, 0, 0); }

  static String Item(const TConfigShortcutForm& dialog, const char16_t* name) {
    const TQdActItem& item = dialog.ActList().GetItem(RowOf(dialog, name));
    // The "key text: caption" form that the boxes use to name an item.
    return item.ShortCutText + u": " + item.Caption;
  }

  String FKeyFile;
  // Each action's primary and secondary keys by name, as they were before SetUp cleared them.
  std::map<String, std::pair<TShortCut, TShortCutList>> FSavedKeys;
  std::vector<TModalResult> FAnswers;
  std::vector<TBoxCall> FCalls;
};

TEST_F(ConfigShortcutTest, ListsTheConfigurableActionsWithTheirMenusAndParentsCaptions) {
  Run([this](TConfigShortcutForm& dialog) {
    const TQdActList& rows = dialog.ActList();
    // 68 configurable actions, one grid row each.
    ASSERT_EQ(68, rows.Count());
    EXPECT_EQ(68, dialog.Grid001->RowCount());

    const char16_t* menus[] = {u"File1", u"Edit1", u"View1", u"Tab1", u"Image1", u"Tool1", u"Window1", u"Help1"};
    const std::map<String, String> parents = {
        {u"ActViewSubShowListByIcon", u"ActViewSelectListMode"},
        {u"ActViewSubShowListByThumbnail", u"ActViewSelectListMode"},
        {u"ActImageSubZoomIn", u"ActImageZoom"},
        {u"ActImageSubZoomOut", u"ActImageZoom"},
        {u"ActImageSubZoomEnlarge", u"ActImageZoom"},
        {u"ActImageSubZoomShrink", u"ActImageZoom"},
        {u"ActImageSubFitToNone", u"ActImageFitTo"},
        {u"ActImageSubFitToWindowWidth", u"ActImageFitTo"},
        {u"ActImageSubFitToWindowHeight", u"ActImageFitTo"},
        {u"ActImageSubFitToWindow", u"ActImageFitTo"},
        {u"ActImageSubFitToCustom", u"ActImageFitTo"},
    };
    // Counts rows by tag: tags 0 to 7 name the menus in menus[], and tag 8 is the popup group.
    int perTag[9] = {};
    for (int i = 0; i < rows.Count(); ++i) {
      const TQdActItem& row = rows.GetItem(i);
      SCOPED_TRACE(ToUtf8(row.Name));
      ASSERT_GE(row.Tag, 0);
      ASSERT_LE(row.Tag, 8);
      ++perTag[row.Tag];
      const TAction& action = FForm->Action(row.Name);
      EXPECT_EQ(action.Tag(), row.Tag);
      if (row.Tag < 8) {
        // The category is the matching menu's caption with the accelerator removed.
        EXPECT_EQ(WithoutAccel(FForm->FindMenuItem(menus[row.Tag])->Caption()), row.Category);
      } else {
        EXPECT_EQ(u"ポップアップ", row.Category);
      }
      // No accelerator marker may remain in any category.
      EXPECT_EQ(String::npos, row.Category.find(u"(&"));
      if (auto parent = parents.find(row.Name); parent != parents.end()) {
        // A sub-action shows its parent's caption, then ": ", then its own caption.
        EXPECT_EQ(FForm->Action(parent->second).Caption() + u": " + action.Caption(), row.Caption);
      } else {
        EXPECT_EQ(WithoutAccel(action.Caption()), row.Caption);
      }
    }
    // The counts add up to 68, so every row carries one of these tags.
    const int expectedPerTag[9] = {20, 8, 5, 10, 16, 2, 2, 2, 3};
    for (int tag = 0; tag < 9; ++tag) EXPECT_EQ(expectedPerTag[tag], perTag[tag]) << tag;

    // Worked cases: the Tab menu's caption without "(&T)", the zoom-in row under the
    // zoom action, the character sets and the history row under their own captions.
    const TQdActItem& newTab = rows.GetItem(RowOf(dialog, u"ActTabOpenNewTab"));
    EXPECT_EQ(u"タブ", newTab.Category);
    const TQdActItem& zoomIn = rows.GetItem(RowOf(dialog, u"ActImageSubZoomIn"));
    EXPECT_EQ(FForm->Action(u"ActImageZoom").Caption() + u": " + FForm->Action(u"ActImageSubZoomIn").Caption(),
              zoomIn.Caption);
    EXPECT_EQ(u"UTF-16LE", rows.GetItem(RowOf(dialog, u"ActFileSubReopenFileByUTF16LE")).Caption);
    EXPECT_EQ(u"Shift_JIS", rows.GetItem(RowOf(dialog, u"ActFileSubReopenFileBySJIS")).Caption);
    EXPECT_EQ(WithoutAccel(FForm->Action(u"ActTabSubClearClosedTabList").Caption()),
              rows.GetItem(RowOf(dialog, u"ActTabSubClearClosedTabList")).Caption);

    // The category column fits its widest text with the margins; the caption column
    // takes the rest.
    TQdGrid& grid = *dialog.Grid001;
    int widest = 0;
    for (int i = 0; i < rows.Count(); ++i)
      widest = std::max(widest, MeasureCaption(dialog.Font(), rows.GetItem(i).Category).cx);
    // Column 0 is the widest category plus 8 of margin, and column 1 takes what is left of the
    // client width after the grid line.
    EXPECT_EQ(widest + 8, grid.ColWidths(0));
    EXPECT_EQ(grid.ClientWidth(), grid.ColWidths(0) + grid.GridLineWidth() + grid.ColWidths(1));
    EXPECT_EQ(10, grid.VisibleRowCount());

    // Both texts of a row are drawn over its cells' background.
    const auto shot = CaptureWindow(grid.Handle());
    for (int col = 0; col < 2; ++col) {
      // One row is checked in both columns. The pixel just inside the cell's top-left corner is
      // taken as the background, and any pixel that differs from it counts as ink.
      const TRect cell = grid.CellRect(col, grid.TopRow() + 1);
      ASSERT_FALSE(cell.IsEmpty());
      const TColor background = shot->Canvas().Pixel(cell.Left + 1, cell.Top + 1);
      int inked = 0;
      for (int y = cell.Top; y < cell.Bottom; ++y)
        for (int x = cell.Left; x < cell.Right; ++x) inked += shot->Canvas().Pixel(x, y) != background;
      EXPECT_GT(inked, 0) << "column " << col;
    }
  });
}

TEST_F(ConfigShortcutTest, AClickOnARowNeverScrollsTheListSideways) {
  Run([](TConfigShortcutForm& dialog) {
    TQdGrid& grid = *dialog.Grid001;
    const HWND window = grid.Handle();
    // The grid has no horizontal scroll bar style.
    EXPECT_EQ(0, GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL);
    // Near either end of either column, by messages through the queue as a click comes.
    const struct {
      int Col;
      bool RightEnd;
    } clicks[] = {{1, false}, {1, true}, {0, false}, {0, true}};
    int64_t row = grid.TopRow();
    for (const auto& click : clicks) {
      SCOPED_TRACE(testing::Message() << "column " << click.Col << (click.RightEnd ? " right" : " left"));
      // Each click goes to the next row, so the current-row check always sees a change.
      ++row;
      const TRect cell = grid.CellRect(click.Col, row);
      ASSERT_FALSE(cell.IsEmpty());
      const int x = click.RightEnd ? cell.Right - 2 : cell.Left + 2, y = (cell.Top + cell.Bottom) / 2;
      // Posted rather than sent, so the messages reach the grid through the queue as a real click
      // does.
      PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      Pump();
      EXPECT_EQ(row, grid.Row());
      EXPECT_EQ(0, grid.LeftCol());
      // After each click the columns still start at 0 and end at the client width, so nothing
      // scrolled sideways.
      EXPECT_EQ(0, grid.CellRect(0, row).Left);
      EXPECT_EQ(grid.ClientWidth(), grid.CellRect(1, row).Right);
      SCROLLINFO bar{};
      bar.cbSize = sizeof bar;
      bar.fMask = SIF_POS;
      // The position is checked only when the window reports horizontal scroll information.
      if (GetScrollInfo(window, SB_HORZ, &bar)) {
        EXPECT_EQ(0, bar.nPos);
      }
    }
  });
}

TEST_F(ConfigShortcutTest, TheCurrentRowsKeyShowsWithSpacedPlusSigns) {
  // The key is given before the dialog opens, so the dialog reads it from the action.
  FForm->Action(u"ActTabOpenNewTab").SetShortCut(ShortCut('T', ssCtrl | ssShift));
  Run([this](TConfigShortcutForm& dialog) {
    ClickRow(dialog, u"ActTabOpenNewTab");
    EXPECT_EQ(u"Ctrl + Shift + T", dialog.Edit001->Text());
    // Button001 deletes and is enabled only for a row that has a key; Button002 assigns and is
    // enabled only once a key is pressed.
    EXPECT_TRUE(dialog.Button001->Enabled());
    EXPECT_FALSE(dialog.Button002->Enabled());  // no key pressed yet

    ClickRow(dialog, u"ActFileOpenFile");
    EXPECT_EQ(u"", dialog.Edit001->Text());
    EXPECT_FALSE(dialog.Button001->Enabled());

    // The keys of the grid move the row and the key field follows.
    const int quitAll = RowOf(dialog, u"ActFileQuitAll");
    // Starts one row above ActFileQuitAll, so Down moves onto it.
    ClickRow(dialog, dialog.ActList().GetItem(quitAll - 1).Name.c_str());
    ASSERT_TRUE(FocusControl(*dialog.Grid001));
    SendKey(*dialog.Grid001, VK_DOWN);
    EXPECT_EQ(quitAll, dialog.Grid001->Row());
    // The default Ctrl+Q shows in the spaced form.
    EXPECT_EQ(u"Ctrl + Q", dialog.Edit001->Text());
    EXPECT_TRUE(dialog.Button001->Enabled());
  });
}

TEST_F(ConfigShortcutTest, AFreeKeyGoesToTheRowAndTheMainWindowsActionAtOnce) {
  // OK to any box, though none is expected.
  Answer({});
  const TShortCut key = ShortCut('Z', ssCtrl | ssShift);
  Run([&](TConfigShortcutForm& dialog) {
    ClickRow(dialog, u"ActImageSubZoomIn");
    EXPECT_FALSE(dialog.Button002->Enabled());
    PressKey(dialog, 'Z', ssCtrl | ssShift);
    EXPECT_FALSE(dialog.HotKey001->IsEmpty());
    EXPECT_TRUE(dialog.Button002->Enabled());
    Click(*dialog.Button002);

    EXPECT_TRUE(FCalls.empty());  // nothing to confirm for a row without a key
    // Both the dialog's list and the main window's action change before the dialog closes.
    EXPECT_EQ(key, dialog.ActList().GetItem(RowOf(dialog, u"ActImageSubZoomIn")).ShortCut);
    EXPECT_EQ(key, FForm->Action(u"ActImageSubZoomIn").ShortCut());
    EXPECT_EQ(u"Ctrl + Shift + Z", dialog.Edit001->Text());
    EXPECT_TRUE(dialog.Button001->Enabled());
    // The key box is emptied after assigning, which disables assigning again.
    EXPECT_TRUE(dialog.HotKey001->IsEmpty());
    EXPECT_FALSE(dialog.Button002->Enabled());
  });
  // The assignment stays after the dialog closes.
  EXPECT_EQ(key, FForm->Action(u"ActImageSubZoomIn").ShortCut());
}

TEST_F(ConfigShortcutTest, OverwritingAKeyAsksFirst) {
  const TShortCut oldKey = ShortCut('O', ssCtrl);
  const TShortCut newKey = ShortCut('K', ssCtrl);
  const struct {
    TModalResult Answer;
    TShortCut Expected;
  } cases[] = {{mrCancel, oldKey}, {mrOk, newKey}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    FForm->Action(u"ActFileOpenFile").SetShortCut(oldKey);
    // One queued answer per round, for the overwrite question.
    Answer({c.Answer});
    Run([&](TConfigShortcutForm& dialog) {
      ClickRow(dialog, u"ActFileOpenFile");
      // Taken before the change, because the question names the row with its old key.
      const String item = Item(dialog, u"ActFileOpenFile");
      PressKey(dialog, 'K', ssCtrl);
      Click(*dialog.Button002);
      ASSERT_EQ(1u, FCalls.size());
      EXPECT_EQ(OverwriteText(item), FCalls[0].Text);
      EXPECT_EQ(mtConfirmation, FCalls[0].Type);
      EXPECT_EQ(static_cast<TMsgDlgButtons>(mbOK | mbCancel), FCalls[0].Buttons);
      EXPECT_EQ(c.Expected, dialog.ActList().GetItem(RowOf(dialog, u"ActFileOpenFile")).ShortCut);
      EXPECT_EQ(c.Expected, FForm->Action(u"ActFileOpenFile").ShortCut());
      EXPECT_EQ(c.Answer == mrOk ? u"Ctrl + K" : u"Ctrl + O", dialog.Edit001->Text());
      EXPECT_TRUE(dialog.HotKey001->IsEmpty());  // emptied either way
    });
  }
}

TEST_F(ConfigShortcutTest, DeletingAKeyAsksInARealBoxAndConfirmingEmptiesTheKeyField) {
  // Without an answerer, real message boxes appear, and AnswerBox answers them from the timer.
  SetMessageBoxAnswerer(nullptr);
  TAction& prior = FForm->Action(u"ActFileOpenPriorFile");
  // A primary Ctrl+PgUp and a secondary Up, to show that deleting touches only the primary key.
  prior.SetShortCut(ShortCut(vkPrior, ssCtrl));
  prior.SecondaryShortCuts() = {ShortCut(vkUp, 0)};
  for (UINT button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    TRealBox box;
    box.Button = button;
    Run([&](TConfigShortcutForm& dialog) {
      ClickRow(dialog, u"ActFileOpenPriorFile");
      const String item = Item(dialog, u"ActFileOpenPriorFile");
      ASSERT_TRUE(dialog.Button001->Enabled());
      // gRealBox is set only around the click, which blocks inside the box until the timer answers
      // it.
      gRealBox = &box;
      const UINT_PTR timer = SetTimer(nullptr, 0, 50, PressRealBox);
      Click(*dialog.Button001);
      KillTimer(nullptr, timer);
      gRealBox = nullptr;
      ASSERT_TRUE(box.Found);
      EXPECT_EQ(DeleteText(item), box.Text);
      // The box must be owned by the dialog.
      EXPECT_EQ(dialog.Handle(), box.Owner);
      if (button == IDCANCEL) {
        EXPECT_EQ(u"Ctrl + PgUp", dialog.Edit001->Text());
        EXPECT_TRUE(dialog.Button001->Enabled());
        EXPECT_EQ(ShortCut(vkPrior, ssCtrl), prior.ShortCut());
      } else {
        EXPECT_EQ(u"", dialog.Edit001->Text());
        EXPECT_FALSE(dialog.Button001->Enabled());
        EXPECT_EQ(scNone, dialog.ActList().GetItem(RowOf(dialog, u"ActFileOpenPriorFile")).ShortCut);
        EXPECT_EQ(scNone, prior.ShortCut());
      }
    });
  }
  // The key the window lends stays.
  EXPECT_EQ(TShortCutList{ShortCut(vkUp, 0)}, prior.SecondaryShortCuts());
}

TEST_F(ConfigShortcutTest, CtrlQTypedForAnotherActionIsRefusedWithAWarningNamingItsOwner) {
  Answer({});
  bool quitRan = false;
  TAction& quitAll = FForm->Action(u"ActFileQuitAll");
  // The handler is replaced to detect whether Ctrl+Q reaches the main window, and restored
  // afterwards.
  auto savedHandler = quitAll.OnExecute;
  quitAll.OnExecute = [&](TAction&) { quitRan = true; };
  Run([&](TConfigShortcutForm& dialog) {
    ClickRow(dialog, u"ActFileOpenFile");
    ASSERT_TRUE(FocusControl(*dialog.HotKey001));
    // Through the message loop, as typing goes: the main window's Ctrl+Q does not fire.
    TypeKey('Q', ssCtrl);
    EXPECT_FALSE(quitRan);
    // The key box holds Ctrl+Q instead of the main window acting on it.
    EXPECT_EQ(kCtrlQ, dialog.HotKey001->GetHotKey());
    Click(*dialog.Button002);
    ASSERT_EQ(1u, FCalls.size());
    const TQdActItem& owner = dialog.ActList().GetItem(RowOf(dialog, u"ActFileQuitAll"));
    // The warning names the owner with the list's unspaced key text, unlike the key field's spaced
    // "Ctrl + Q".
    EXPECT_EQ(WarnText(u"Ctrl+Q: " + owner.Caption), FCalls[0].Text);
    EXPECT_EQ(WithoutAccel(quitAll.Caption()), owner.Caption);
    EXPECT_EQ(mtWarning, FCalls[0].Type);
    EXPECT_EQ(static_cast<TMsgDlgButtons>(mbOK), FCalls[0].Buttons);
    EXPECT_TRUE(dialog.HotKey001->IsEmpty());
    // The row gets no key, and ActFileQuitAll keeps Ctrl+Q.
    EXPECT_EQ(scNone, dialog.ActList().GetItem(RowOf(dialog, u"ActFileOpenFile")).ShortCut);
  });
  quitAll.OnExecute = savedHandler;
  EXPECT_EQ(scNone, FForm->Action(u"ActFileOpenFile").ShortCut());
  EXPECT_EQ(kCtrlQ, quitAll.ShortCut());
}

TEST_F(ConfigShortcutTest, UpAndDownAreRefusedWhilePriorAndNextFileHoldThemAsSecondaryKeys) {
  // The window lends them while an image without scroll bars is shown.
  AddSecondaryShortCut(FForm->Action(u"ActFileOpenPriorFile"), ShortCut(VK_UP, 0));
  AddSecondaryShortCut(FForm->Action(u"ActFileOpenNextFile"), ShortCut(VK_DOWN, 0));
  const struct {
    WORD Key;
    const char16_t* Owner;
  } cases[] = {{VK_UP, u"ActFileOpenPriorFile"}, {VK_DOWN, u"ActFileOpenNextFile"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    Answer({});
    Run([&](TConfigShortcutForm& dialog) {
      ClickRow(dialog, u"ActTabGoNextTab");
      // Up or Down with no modifiers.
      PressKey(dialog, c.Key, 0);
      EXPECT_EQ(ShortCut(c.Key, 0), dialog.HotKey001->GetHotKey());
      Click(*dialog.Button002);
      ASSERT_EQ(1u, FCalls.size());
      // The warning names the owning row as Item builds it.
      EXPECT_EQ(WarnText(Item(dialog, c.Owner)), FCalls[0].Text);
      EXPECT_EQ(mtWarning, FCalls[0].Type);
      EXPECT_EQ(scNone, dialog.ActList().GetItem(RowOf(dialog, u"ActTabGoNextTab")).ShortCut);
      EXPECT_TRUE(dialog.HotKey001->IsEmpty());
    });
    // The main window's action stays without a key as well.
    EXPECT_EQ(scNone, FForm->Action(u"ActTabGoNextTab").ShortCut());
  }
}

TEST_F(ConfigShortcutTest, ClosingWritesTheKeyFileAndThePosition) {
  UpdateIniFile(SettingsFileName(), [](TIniFile& ini) {
    IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 130);
    IniWriteInteger(ini, u"ConfigShortcutForm", u"Top", 140);
  });
  struct TCase {
    const char* Name;
    std::function<void(TConfigShortcutForm&)> Leave;
  };
  const TCase cases[] = {
      {"close button", [](TConfigShortcutForm& d) { Click(*d.Button003); }},
      {"window's close box", [](TConfigShortcutForm& d) {
         PostMessageW(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
         Pump();
       }},
  };
  // shift numbers the rounds: F5 and place 150 in the first, F6 and place 160 in the second.
  int shift = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Deleted each round, so the file checked was written by this round's close.
    DeleteFileW(W(FKeyFile));
    // The row starts without a key, so assigning asks no question.
    FForm->Action(u"ActFileReloadList").SetShortCut(scNone);
    Answer({});
    const TShortCut key = ShortCut(VK_F5 + shift, 0);
    const int place = 150 + 10 * shift;
    Run([&](TConfigShortcutForm& dialog) {
      // The first round opens at the stored 130,140; the second opens at 150,150, written by the
      // first round's close.
      EXPECT_EQ(shift == 0 ? 130 : place - 10, dialog.Left());
      EXPECT_EQ(shift == 0 ? 140 : place - 10, dialog.Top());
      ClickRow(dialog, u"ActFileReloadList");
      PressKey(dialog, static_cast<WORD>(VK_F5 + shift), 0);
      Click(*dialog.Button002);
      ASSERT_TRUE(FCalls.empty());
      // The key file is written only on closing.
      EXPECT_FALSE(FileExists(FKeyFile));  // not before closing
      dialog.SetBounds(place, place, dialog.Width(), dialog.Height());
      c.Leave(dialog);
    });
    // The file holds every configurable action's key as the window has it now.
    TActionList read;
    for (int i = 0; i < FForm->ActionList1->Count(); ++i) {
      const TAction& action = FForm->ActionList1->Items(i);
      TAction& copy = read.Add(action.Name());
      copy.SetTag(action.Tag());
      // Every copy starts at Alt+X, so a key read back as scNone, as for ActFileOpenFile, must
      // have come from the file.
      copy.SetShortCut(ShortCut('X', ssAlt));
    }
    ASSERT_TRUE(FileExists(FKeyFile));
    ReadShortCutKeys(ReadIniFile(FKeyFile), read);
    EXPECT_EQ(key, read.Find(u"ActFileReloadList")->ShortCut());
    EXPECT_EQ(kCtrlQ, read.Find(u"ActFileQuitAll")->ShortCut());
    // The default help key.
    EXPECT_EQ(ShortCut(VK_F1, 0), read.Find(u"ActHelpShowHelp")->ShortCut());
    EXPECT_EQ(scNone, read.Find(u"ActFileOpenFile")->ShortCut());
    const TIniFile settings = ReadIniFile(SettingsFileName());
    // The place set before leaving is written for either way of closing.
    EXPECT_EQ(place, IniReadInteger(settings, u"ConfigShortcutForm", u"Left", -1));
    EXPECT_EQ(place, IniReadInteger(settings, u"ConfigShortcutForm", u"Top", -1));
    ++shift;
  }
}

TEST_F(ConfigShortcutTest, BuiltInCaptionsFitTheirControlsAndNothingOverlaps) {
  Run([](TConfigShortcutForm& dialog) {
    EXPECT_EQ(u"KolaPeek2 - ショートカット キー", dialog.Caption());
    const struct {
      TControl* Control;
      const char16_t* Caption;
    } texts[] = {
        {dialog.Label001, u"アクション"}, {dialog.Label002, u"げんざいの キー"}, {dialog.Label003, u"あたらしー キー"},
        {dialog.Button001, u"さくじょ"},  {dialog.Button002, u"わりあて"},     {dialog.Button003, u"とじる"},
    };
    for (const auto& t : texts) {
      SCOPED_TRACE(ToUtf8(t.Control->Name()));
      EXPECT_EQ(t.Caption, t.Control->Caption());
      // Measured in the dialog's own font, which the control shows.
      EXPECT_EQ(dialog.Font().Name(), t.Control->Font().Name());
      EXPECT_EQ(dialog.Font().Height(), t.Control->Font().Height());
      const int textWidth = MeasureCaption(dialog.Font(), t.Caption).cx;
      ASSERT_GT(textWidth, 0);
      if (auto* button = dynamic_cast<TButton*>(t.Control)) {
        // A button needs room for its whole caption width, not just the measured text.
        EXPECT_GE(button->Width(), button->CaptionWidth());
      }
      // Every control is at least as wide as its caption text in the dialog's font.
      EXPECT_GE(t.Control->Width(), textWidth);
    }
    TControl* controls[] = {dialog.Label001, dialog.Grid001,   dialog.Label002,  dialog.Edit001,  dialog.Button001,
                            dialog.Label003, dialog.HotKey001, dialog.Button002, dialog.Button003};
    // Every control lies inside the client area and is apart from every other, by the same
    // rectangle test used for the rate dialog.
    for (TControl* a : controls) {
      EXPECT_GE(a->Left(), 0);
      EXPECT_GE(a->Top(), 0);
      EXPECT_LE(a->Left() + a->Width(), dialog.ClientWidth()) << ToUtf8(a->Name());
      EXPECT_LE(a->Top() + a->Height(), dialog.ClientHeight()) << ToUtf8(a->Name());
      for (TControl* b : controls) {
        if (a == b) continue;
        const bool apart = a->Left() + a->Width() <= b->Left() || b->Left() + b->Width() <= a->Left() ||
                           a->Top() + a->Height() <= b->Top() || b->Top() + b->Height() <= a->Top();
        EXPECT_TRUE(apart) << ToUtf8(a->Name()) << " and " << ToUtf8(b->Name());
      }
    }
    // The grid shows ten rows.
    EXPECT_EQ(10 * dialog.Grid001->DefaultRowHeight() + 10, dialog.Grid001->Height());
    // The title bar shows the whole caption.
    EXPECT_LT(TitleTextWidth(dialog.Handle()) + TitleButtonsWidth(), dialog.Width());
    // Saves an image of the dialog to shortcutkey.bmp.
    SaveScreenshot(dialog.Handle(), u"shortcutkey.bmp");
  });
}

// A fixture without a main window: the form is built directly.
class ConfigShortcutLangTest : public GuiTest {};

TEST_F(ConfigShortcutLangTest, ALanguageFileNamesTheDialogAndItsControls) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  String file = ToString(temp) + u"kp_shortcut_lang.lang";
  DeleteFileW(W(file));
  // The file gives the dialog caption and captions for Label001, Label003 (empty) and Button002;
  // Label002 and Button001 are left out.
  ASSERT_TRUE(UpdateIniFile(file, [](TIniFile& ini) {
    ini.WriteString(u"ConfigShortcutForm", u"ConfigShortcutForm.Caption", u"Keys");
    ini.WriteString(u"ConfigShortcutForm", u"Label001.Caption", u"Actions");
    ini.WriteString(u"ConfigShortcutForm", u"Label003.Caption", u"");
    ini.WriteString(u"ConfigShortcutForm", u"Button002.Caption", u"Assign");
  }));
  // ButtonCaptionClose is shared text; it is saved here and restored at the end.
  const String savedClose = ButtonCaptionClose;
  ButtonCaptionClose = u"Shut";
  TActionList actions;
  // Built with an empty action list, an empty key list and an empty path, only to have captions
  // applied.
  auto* form = CreateComponent<TConfigShortcutForm>(NewForm(), actions, std::vector<String>{}, String());
  ApplyLangToConfigShortcutForm(*form, file);
  EXPECT_EQ(u"Keys", form->Caption());
  EXPECT_EQ(u"Actions", form->Label001->Caption());
  EXPECT_EQ(u"げんざいの キー", form->Label002->Caption());  // missing: the built-in text
  EXPECT_EQ(u"", form->Label003->Caption());               // present and empty
  EXPECT_EQ(u"さくじょ", form->Button001->Caption());
  EXPECT_EQ(u"Assign", form->Button002->Caption());
  EXPECT_EQ(u"Shut", form->Button003->Caption());  // the shared text
  // With the shared text empty, applying the file again falls back to the built-in caption.
  ButtonCaptionClose = String();
  ApplyLangToConfigShortcutForm(*form, file);
  EXPECT_EQ(u"とじる", form->Button003->Caption());  // before any language file was read
  ButtonCaptionClose = savedClose;
  form->Free();
  DeleteFileW(W(file));
}

// A first run puts the main window in the screen's top left corner: the dialog centred
// on it, or a place stored above or beside the screen, still opens on the work area,
// and that is the place it keeps.
TEST_F(ConfigShortcutTest, TheDialogOpensOnTheWorkAreaWhereverCentringOrItsStoredPlaceWouldPutIt) {
  // The main window is put in the top-left corner.
  FForm->SetBounds(0, 0, 648, 336);
  Pump();
  for (const TOffScreenPlace& c : OffScreenPlaces()) {
    SCOPED_TRACE(c.Name);
    StorePlace(SettingsFileName(), u"ConfigShortcutForm", c);
    // FCalls must stay empty, so no box appears for any place.
    Answer({});
    RECT work{};
    Run([&](TConfigShortcutForm& dialog) {
      // The work area is taken from the dialog's own window, and the saved place is checked
      // against it.
      work = WorkAreaOf(dialog.Handle());
      EXPECT_TRUE(OnWorkArea(dialog));
      Click(*dialog.Button003);
    });
    EXPECT_TRUE(FCalls.empty());
    EXPECT_TRUE(SavedOnWorkArea(SettingsFileName(), u"ConfigShortcutForm", work));
  }
}

// The settings file held as the dialog opens: the place it shows is no stored one, so
// the close writes none unless the user moved the dialog.
TEST_F(ConfigShortcutTest, APlaceItCouldNotReadIsKeptUnlessTheDialogIsMoved) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "not moved");
    UpdateIniFile(SettingsFileName(), [](TIniFile& ini) {
      IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 130);
      IniWriteInteger(ini, u"ConfigShortcutForm", u"Top", 140);
    });
    TRetryCounter noRealWaits;
    // The settings file is held while the dialog opens.
    auto holder = std::make_unique<TFileHolder>(SettingsFileName());
    ASSERT_TRUE(holder->Held());
    Answer({});
    std::pair<int, int> place{130, 140};
    Run([&](TConfigShortcutForm& dialog) {
      // Exactly one box, shown for the failed read; its text carries the same opening words as the
      // About dialog's error box.
      ASSERT_EQ(FCalls.size(), 1u);
      EXPECT_NE(FCalls[0].Text.find(u"ひらけません"), String::npos) << ToUtf8(FCalls[0].Text);
      holder.reset();  // free again while the dialog is open
      if (moved) {
        dialog.SetBounds(dialog.Left() + 7, dialog.Top() + 9, dialog.Width(), dialog.Height());
        place = {dialog.Left(), dialog.Top()};
      }
      Click(*dialog.Button003);
    });
    // Closing must not show a second box.
    EXPECT_EQ(FCalls.size(), 1u);
    const TIniFile settings = ReadIniFileAgain(SettingsFileName());
    // Unmoved, the file keeps 130,140; moved, it holds the new place.
    EXPECT_EQ(IniReadInteger(settings, u"ConfigShortcutForm", u"Left", -1), place.first);
    EXPECT_EQ(IniReadInteger(settings, u"ConfigShortcutForm", u"Top", -1), place.second);
  }
}

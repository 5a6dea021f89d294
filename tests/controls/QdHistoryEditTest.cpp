/*
 * Checks the history edit: an edit with a list of entries (OrgStrList), kept sorted by the user
 * locale and free of duplicates, and a drop-down list box that shows those entries or the ones
 * matching the typed text. The list is opened, walked and closed with keys, the mouse wheel and
 * clicks, while keyboard focus stays in the edit and its form stays active. Make builds a flat,
 * borderless box with auto-complete and case sensitivity on, and FocusedBox adds numbered entries
 * and focuses it. Keys are sent straight to the edit's window, and whether a Down press follows a
 * release decides between a repeat and a new press, so the tests pair presses and releases with
 * care.
 */
#include "QdUnits/controls/QdHistoryEdit.h"

#include <vector>

#include "platform/ui/CustomControl.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

class QdHistoryEditTest : public GuiTest {
 protected:
  // The tests rely on auto-complete, which filters the list while typing, and on case sensitivity,
  // which keeps entries that differ only in case.
  TQdHistoryEdit* Make(TForm* form, int top = 10) {
    auto* edit = CreateComponent<TQdHistoryEdit>(form);
    edit->SetBounds(10, top, 150, 23);
    edit->SetParent(form);
    edit->SetBorderStyle(bsNone);
    edit->SetFlatStyle(qfsFlatNormal);
    edit->SetAutoComplete(true);
    edit->SetCaseSensitive(true);
    return edit;
  }
  // A form with the box focused, its window active.
  TQdHistoryEdit* FocusedBox(int entries = 0) {
    TForm* form = NewForm(300, 200);
    TQdHistoryEdit* edit = Make(form);
    // The numbers start at 100 so every entry has three digits and sorts in numeric order: "entry
    // 100" before "entry 101" before "entry 102".
    for (int i = 0; i < entries; ++i) edit->OrgStrList().Add(u"entry " + IntToStr(100 + i));
    EXPECT_TRUE(FocusControl(*edit));
    return edit;
  }
  static void Press(TQdHistoryEdit& edit, WORD key, TShiftState held = 0) { SendKeyDown(edit.Handle(), key, held); }
  static void Release(TQdHistoryEdit& edit, WORD key, TShiftState held = 0) { SendKeyUp(edit.Handle(), key, held); }
  static void Type(TQdHistoryEdit& edit, const char16_t* text) {
    // Each character goes as its own WM_CHAR with a repeat count of 1, so OnChange fires once per
    // character.
    for (; *text; ++text) SendMessageW(edit.Handle(), WM_CHAR, *text, 1);
  }
  static std::vector<String> Rows(TQdHistoryListBox& list) {
    std::vector<String> rows;
    for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Items(i));
    return rows;
  }
  // Returns screen coordinates, used to compare the list's position and size with the edit's.
  static RECT WindowRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
  }
};

TEST_F(QdHistoryEditTest, TypingRefinesAndOpensTheListInTheLocalesOrder) {
  TQdHistoryEdit* edit = FocusedBox();
  for (const char16_t* s : {u"xbz", u"Abd", u"abc"}) edit->OrgStrList().Add(s);
  // The user locale puts letters before case.
  ASSERT_LT(CompareStringW(LOCALE_USER_DEFAULT, 0, L"abc", -1, L"Abd", -1), CSTR_EQUAL);
  // An ordinal sort would put "Abd" first because 'A' precedes 'a'. The locale order gives abc,
  // Abd, xbz instead.
  EXPECT_EQ(edit->OrgStrList().Items(), (std::vector<String>{u"abc", u"Abd", u"xbz"}));
  TQdHistoryListBox& list = edit->HistoryListBox();
  int changes = 0;
  edit->OnChange = [&](TComponent*) { ++changes; };

  // Although the box is case sensitive, the prefix "a" also lists "Abd".
  Type(*edit, u"a");
  EXPECT_TRUE(edit->ListOpen());
  EXPECT_EQ(Rows(list), (std::vector<String>{u"abc", u"Abd"}));
  Type(*edit, u"b");
  EXPECT_EQ(Rows(list), (std::vector<String>{u"abc", u"Abd"}));
  // One change for each of the two typed characters.
  EXPECT_EQ(changes, 2);
  edit->SelectAll();
  // With all the text selected, the typed "xb" replaces it, and only "xbz" is left.
  Type(*edit, u"xb");
  EXPECT_EQ(Rows(list), std::vector<String>{u"xbz"});
  edit->SelectAll();
  // A backspace over the whole selection empties the text, which closes the list and clears its
  // rows.
  SendMessageW(edit->Handle(), WM_CHAR, VK_BACK, 1);
  EXPECT_FALSE(edit->ListOpen());
  EXPECT_EQ(list.Count(), 0);
  Type(*edit, u"q");  // no match: stays closed
  EXPECT_FALSE(edit->ListOpen());
  EXPECT_EQ(GetFocus(), edit->Handle());
}

TEST_F(QdHistoryEditTest, EachEntryOnceWithOrWithoutCase) {
  TQdHistoryEdit* edit = FocusedBox();
  edit->OrgStrList().Add(u"abc");
  edit->OrgStrList().Add(u"abc");
  // An exact duplicate is not added a second time.
  EXPECT_EQ(edit->OrgStrList().Count(), 1);
  edit->OrgStrList().Add(u"ABC");
  EXPECT_EQ(edit->OrgStrList().Count(), 2);
  edit->OrgStrList().Clear();
  // After the switch, "ABC" counts as equal to "abc", and the first spelling added stays.
  edit->SetCaseSensitive(false);
  edit->OrgStrList().Add(u"abc");
  edit->OrgStrList().Add(u"ABC");
  EXPECT_EQ(edit->OrgStrList().Items(), std::vector<String>{u"abc"});
}

TEST_F(QdHistoryEditTest, TheListShowsItemCountRowsAndScrolls) {
  TQdHistoryEdit* edit = FocusedBox(25);
  TQdHistoryListBox& list = edit->HistoryListBox();
  // Down with no text opens the list with all 25 entries.
  Press(*edit, VK_DOWN);
  ASSERT_TRUE(edit->ListOpen());
  EXPECT_EQ(list.Count(), 25);
  EXPECT_EQ(list.ItemHeight(), edit->ClientHeight() + 2);  // the text height and 2
  const RECT r = WindowRect(list.Handle());
  // The list is 10 rows high plus 2 pixels of frame, even though it holds 25 entries.
  EXPECT_EQ(r.bottom - r.top, list.ItemHeight() * 10 + 2);
  EXPECT_EQ(r.right - r.left, edit->Width());
  EXPECT_TRUE(GetWindowLongPtrW(list.Handle(), GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list.Handle(), SB_VERT, &info));
  // The scroll range covers every entry: nMax - nMin + 1 is 25.
  EXPECT_EQ(static_cast<int>(info.nMax) - info.nMin + 1, 25);

  // The wheel over the box scrolls the open list, round the pages.
  for (int i = 0; i < 15; ++i) SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(list.TopIndex(), 15);
  // One more notch past the last page wraps back to the top, and a notch up from the top wraps to
  // 15.
  SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(list.TopIndex(), 0);
  SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(list.TopIndex(), 15);

  // Five rows of the measured item height plus the 2-pixel frame.
  edit->SetItemCount(5);
  EXPECT_EQ(list.Height(), list.ItemHeight() * 5 + 2);
  EXPECT_EQ(GetFocus(), edit->Handle());
}

TEST_F(QdHistoryEditTest, DownOpensUnselectedThenWalksAndWrapsOnlyOnANewPress) {
  TQdHistoryEdit* edit = FocusedBox(3);
  TQdHistoryListBox& list = edit->HistoryListBox();
  // The first press opens the list with no row selected and the text unchanged.
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  ASSERT_TRUE(edit->ListOpen());
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(edit->Text(), u"");
  // A new press after the release selects row 0 and copies it into the edit.
  Press(*edit, VK_DOWN);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(edit->Text(), u"entry 100");
  EXPECT_TRUE(edit->ListOpen());  // a text set by the list refines nothing
  EXPECT_EQ(list.Count(), 3);
  // Presses with no release between them count as key repeats.
  Press(*edit, VK_DOWN);  // held: repeats
  Press(*edit, VK_DOWN);
  EXPECT_EQ(list.ItemIndex(), 2);
  Press(*edit, VK_DOWN);
  Press(*edit, VK_DOWN);
  EXPECT_EQ(list.ItemIndex(), 2);  // stays while held
  Release(*edit, VK_DOWN);
  Press(*edit, VK_DOWN);
  EXPECT_EQ(list.ItemIndex(), 0);  // a new press wraps
  EXPECT_EQ(edit->Text(), u"entry 100");
  Release(*edit, VK_DOWN);
  // Up from row 0, as a new press, wraps to the last row.
  Press(*edit, VK_UP);
  EXPECT_EQ(list.ItemIndex(), 2);
  Press(*edit, VK_HOME);
  EXPECT_EQ(list.ItemIndex(), 0);
  Press(*edit, VK_END);
  EXPECT_EQ(edit->Text(), u"entry 102");
  Press(*edit, VK_ESCAPE);
  EXPECT_FALSE(edit->ListOpen());
  EXPECT_EQ(GetFocus(), edit->Handle());
}

TEST_F(QdHistoryEditTest, EnterComesAfterTheOwnersKeyDownThenCopiesAndCloses) {
  TQdHistoryEdit* edit = FocusedBox(3);
  std::vector<String> seen;
  edit->OnKeyDown = [&](TComponent*, WORD& key, TShiftState) {
    if (key == VK_RETURN) seen.push_back(edit->Text() + (edit->ListOpen() ? u" open" : u" closed"));
  };
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  // Opening takes one press and selecting row 0 another. The next press comes after a release, so
  // the one after that is a repeat and moves to row 1, "entry 101".
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  Press(*edit, VK_DOWN);
  Press(*edit, VK_RETURN);
  // The handler already sees the copied text while the list is still open, and the list closes
  // afterwards.
  EXPECT_EQ(seen, std::vector<String>{u"entry 101 open"});
  EXPECT_FALSE(edit->ListOpen());
  EXPECT_EQ(edit->Text(), u"entry 101");
  // With the list closed Enter is the owner's and the edit's.
  Press(*edit, VK_RETURN);
  // The second Enter reaches OnKeyDown as well, now with the list closed.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(QdHistoryEditTest, NearTheScreensBottomTheListOpensAbove) {
  TForm* form = NewForm(300, 200);
  TQdHistoryEdit* edit = Make(form);
  for (int i = 0; i < 25; ++i) edit->OrgStrList().Add(u"entry " + IntToStr(i));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT work = monitor.rcWork;
  ASSERT_TRUE(FocusControl(*edit));
  Press(*edit, VK_DOWN);
  RECT box = WindowRect(edit->Handle());
  RECT list = WindowRect(edit->HistoryListBox().Handle());
  // With room below, the list's top left sits at the edit's bottom left.
  EXPECT_EQ(list.top, box.bottom);
  EXPECT_EQ(list.left, box.left);
  Press(*edit, VK_ESCAPE);

  // The form's client bottom 5 pixels above the work area's bottom.
  RECT frame = WindowRect(form->Handle());
  POINT client{0, form->ClientHeight()};
  ClientToScreen(form->Handle(), &client);
  // client.y is the screen position of the client bottom, so the form moves by the gap between it
  // and 5 pixels above the work area's bottom.
  form->SetTop(frame.top + (work.bottom - 5 - client.y));
  // The edit then sits on the client bottom, leaving at most 5 pixels below it.
  edit->SetTop(form->ClientHeight() - edit->Height());
  Pump();
  Press(*edit, VK_DOWN);
  box = WindowRect(edit->Handle());
  list = WindowRect(edit->HistoryListBox().Handle());
  // The list does not fit below, so it must open upward with its bottom at the edit's top.
  ASSERT_GE(box.bottom + (list.bottom - list.top), work.bottom);
  EXPECT_EQ(list.bottom, box.top);
  EXPECT_EQ(GetFocus(), edit->Handle());
}

TEST_F(QdHistoryEditTest, ShiftDeleteRemovesTheSelectedEntry) {
  TQdHistoryEdit* edit = FocusedBox(3);
  TQdHistoryListBox& list = edit->HistoryListBox();
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  // Shift+Delete with no selected row removes nothing.
  Press(*edit, VK_DELETE, ssShift);  // nothing selected: nothing goes
  EXPECT_EQ(edit->OrgStrList().Count(), 3);
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  // A new press from row 0 moves on to row 1, "entry 101".
  Press(*edit, VK_DOWN);
  ASSERT_EQ(list.ItemIndex(), 1);
  Press(*edit, VK_DELETE, ssShift);
  // The entry goes both from the stored list and from the open rows.
  EXPECT_EQ(edit->OrgStrList().Items(), (std::vector<String>{u"entry 100", u"entry 102"}));
  EXPECT_EQ(Rows(list), (std::vector<String>{u"entry 100", u"entry 102"}));
  EXPECT_EQ(edit->Text(), u"entry 101");  // the edit's own text stays
  EXPECT_TRUE(edit->ListOpen());
}

TEST_F(QdHistoryEditTest, TheListNeverTakesTheFocusAndClosesWhenTheBoxLosesIt) {
  TQdHistoryEdit* edit = FocusedBox(5);
  TQdHistoryListBox& list = edit->HistoryListBox();
  // A second box on the same form, 60 pixels down, used to take the focus away later.
  auto* other = Make(static_cast<TForm*>(GetParentForm(edit)), 60);
  TCustomForm* form = GetParentForm(edit);
  // The wheel also opens a closed list.
  SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  ASSERT_TRUE(edit->ListOpen());
  Pump();
  EXPECT_EQ(GetFocus(), edit->Handle());
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  // The list is a tool window, and its opening leaves the edit focused and the form active.
  EXPECT_TRUE(GetWindowLongPtrW(list.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

  // Hovering selects; a click on a row copies it and closes the list.
  const TRect row = list.ItemRect(2);
  SendMouse(list, WM_MOUSEMOVE, row.Left + 5, row.Top + 2);
  EXPECT_EQ(list.ItemIndex(), 2);
  // The list refuses activation on a click, so pressing a row cannot take the focus from the edit.
  EXPECT_EQ(SendMouse(list, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  SendMouse(list, WM_LBUTTONDOWN, row.Left + 5, row.Top + 2, MK_LBUTTON);
  EXPECT_EQ(GetFocus(), edit->Handle());
  // The row is copied and the list closed on button up, not on button down.
  SendMouse(list, WM_LBUTTONUP, row.Left + 5, row.Top + 2);
  EXPECT_FALSE(edit->ListOpen());
  EXPECT_EQ(edit->Text(), u"entry 102");
  EXPECT_EQ(GetFocus(), edit->Handle());

  // Focus loss.
  Press(*edit, VK_DOWN);
  ASSERT_TRUE(edit->ListOpen());
  other->SetFocus();
  EXPECT_FALSE(edit->ListOpen());

  // A press in the box itself closes it too.
  edit->SetFocus();
  Press(*edit, VK_DOWN);
  ASSERT_TRUE(edit->ListOpen());
  SendMouse(*edit, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  SendMouse(*edit, WM_LBUTTONUP, 5, 5);
  EXPECT_FALSE(edit->ListOpen());
}

TEST_F(QdHistoryEditTest, AClickOnAnotherControlClosesTheList) {
  TQdHistoryEdit* edit = FocusedBox(5);
  TCustomForm* form = GetParentForm(edit);
  auto* panel = CreateComponent<TCustomControl>(form);
  panel->SetBounds(10, 100, 100, 50);
  panel->SetParent(form);
  Press(*edit, VK_DOWN);
  ASSERT_TRUE(edit->ListOpen());
  SendMouse(*panel, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  SendMouse(*panel, WM_LBUTTONUP, 5, 5);
  EXPECT_FALSE(edit->ListOpen());
  // The click closes the list, but the focus stays in the edit.
  EXPECT_EQ(GetFocus(), edit->Handle());
}

TEST_F(QdHistoryEditTest, TheSelectedRowIsDrawnHighlightedAndShortenedRowsGetAHint) {
  TQdHistoryEdit* edit = FocusedBox();
  edit->OrgStrList().Add(u"short");
  edit->OrgStrList().Add(u"a rather long entry that cannot fit into the narrow box at all");
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  Press(*edit, VK_DOWN);
  TQdHistoryListBox& list = edit->HistoryListBox();
  auto picture = CaptureWindow(list.Handle());
  const int h = list.ItemHeight();
  // Row 0 (the long one, sorted first) is selected: highlight inside it, not in row 1.
  EXPECT_GT(FindColor(*picture, ColorToRGB(clHighlight), Rect(1, 1, picture->Width() - 1, 1 + h)).Width(), 0);
  EXPECT_EQ(FindColor(*picture, ColorToRGB(clHighlight), Rect(1, 1 + h, picture->Width() - 1, 1 + 2 * h)).Width(), 0);
  // The list's frame is drawn in the edit's flat border colour.
  EXPECT_EQ(PixelAt(*picture, 0, 0), ColorToRGB(edit->FlatBorderColor()));
  // A row's object value is 1 when its text had to be shortened and 0 otherwise.
  EXPECT_EQ(list.Objects(0), 1);  // shortened
  EXPECT_EQ(list.Objects(1), 0);
  const TRect second = list.ItemRect(1);
  SendMouse(list, WM_MOUSEMOVE, 3, second.Top + 2);
  // Hovering a row that fits gives no hint, while hovering the shortened row sets the hint to its
  // full text.
  EXPECT_EQ(list.Hint(), u"");
  const TRect first = list.ItemRect(0);
  SendMouse(list, WM_MOUSEMOVE, 3, first.Top + 2);
  EXPECT_EQ(list.Hint(), list.Items(0));
}

// A factory that always fails and hands back no list.
HRESULT FailingTaskbarList(ITaskbarList** list) {
  *list = nullptr;
  return CO_E_NOTINITIALIZED;
}

TEST_F(QdHistoryEditTest, ABoxWithoutTaskbarListStillWorks) {
  // The returned previous factory is restored before the ASSERT below, which could return from the
  // test early and leave the failing factory in place.
  auto previous = TQdHistoryEdit::SetTaskbarListFactory(FailingTaskbarList);
  TQdHistoryEdit* edit = nullptr;
  EXPECT_NO_THROW(edit = FocusedBox(3));
  TQdHistoryEdit::SetTaskbarListFactory(previous);
  ASSERT_NE(edit, nullptr);
  Press(*edit, VK_DOWN);
  Release(*edit, VK_DOWN);
  ASSERT_TRUE(edit->ListOpen());
  Press(*edit, VK_DOWN);
  EXPECT_EQ(edit->Text(), u"entry 100");
  // Without a taskbar list the box is still built, and its list still opens and works as a tool
  // window.
  EXPECT_TRUE(GetWindowLongPtrW(edit->HistoryListBox().Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

}  // namespace

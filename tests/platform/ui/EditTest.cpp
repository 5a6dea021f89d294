/*
 * Tests the edit and list box wrappers against the real system controls, sending them window
 * messages and reading state back both through the wrappers and through the controls' own
 * messages. Type sends one WM_CHAR per character, so each one goes through the key-press handler
 * and the edit's own limits as typing would. The drawing tests capture a window into a bitmap and
 * look at single pixels or at the span of columns that hold any non-white pixel.
 */
#include "platform/ui/Edit.h"

#include <commctrl.h>

#include <vector>

#include "platform/ui/ListBox.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

class EditTest : public GuiTest {
 protected:
  template <class T>
  T* Make(TForm* form, TRect bounds) {
    T* control = CreateComponent<T>(form);
    control->SetBoundsRect(bounds);
    control->SetParent(form);
    return control;
  }
};

void Type(TWinControl& control, const char16_t* text) {
  // lParam 1 gives each character a repeat count of one.
  for (; *text; ++text) SendMessageW(control.Handle(), WM_CHAR, *text, 1);
}

TEST_F(EditTest, TextSelectionAndChangesGoThroughTheSystemEdit) {
  TForm* form = NewForm();
  auto* edit = Make<TCustomEdit>(form, Bounds(10, 10, 150, 24));
  int changes = 0;
  edit->OnChange = [&](TComponent* sender) {
    EXPECT_EQ(sender, edit);
    ++changes;
  };
  edit->SetText(u"hello world");
  // Setting the text counts as exactly one change.
  EXPECT_EQ(changes, 1);
  edit->SetSelStart(6);
  edit->SetSelLength(5);
  EXPECT_EQ(edit->SelText(), u"world");
  edit->SetSelText(u"there");
  EXPECT_EQ(edit->Text(), u"hello there");
  // Replacing the selection is one more change, so the count goes from 1 to 2.
  EXPECT_EQ(changes, 2);
  edit->SelectAll();
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 11);
  Type(*edit, u"ab");
  EXPECT_EQ(edit->Text(), u"ab");
  // With everything selected, "a" replaces the selection and "b" is appended; each is a change, so
  // 2 + 2 = 4.
  EXPECT_EQ(changes, 4);
}

TEST_F(EditTest, KeyHandlersSeeEachKeyFirstAndAClearedKeyGoesNoFurther) {
  TForm* form = NewForm();
  auto* edit = Make<TCustomEdit>(form, Bounds(10, 10, 150, 24));
  std::vector<WORD> downs, ups;
  edit->OnKeyDown = [&](TComponent*, WORD& key, TShiftState) {
    downs.push_back(key);
    // Clearing the key in OnKeyDown keeps it from the control, so Delete removes nothing.
    if (key == VK_DELETE) key = 0;
  };
  edit->OnKeyUp = [&](TComponent*, WORD& key, TShiftState) { ups.push_back(key); };
  edit->OnKeyPress = [&](TComponent*, char16_t& key) {
    // Clearing the character in OnKeyPress drops it, so typing "axb" leaves "ab".
    if (key == u'x') key = 0;
  };
  Type(*edit, u"axb");
  EXPECT_EQ(edit->Text(), u"ab");
  edit->SetSelStart(0);
  SendKeyDown(edit->Handle(), VK_DELETE, 0);
  SendKeyUp(edit->Handle(), VK_DELETE, 0);
  EXPECT_EQ(edit->Text(), u"ab");  // the handler took Delete away
  SendKeyDown(edit->Handle(), VK_END, 0);
  EXPECT_EQ(edit->SelStart(), 2);
  // Type sends only WM_CHAR, so the only key-downs recorded are the two sent directly.
  EXPECT_EQ(downs, (std::vector<WORD>{VK_DELETE, VK_END}));
  // No key-up was sent for End, so Delete is the only entry.
  EXPECT_EQ(ups, std::vector<WORD>{VK_DELETE});
}

TEST_F(EditTest, ReadOnlyAndMaxLengthLimitTypingAndPaste) {
  TForm* form = NewForm();
  auto* edit = Make<TCustomEdit>(form, Bounds(10, 10, 150, 24));
  edit->SetMaxLength(4);
  Type(*edit, u"abcdef");
  // A limit of 4 stops typing after "abcd".
  EXPECT_EQ(edit->Text(), u"abcd");
  // The clipboard is the session's: another program may hold it open for a moment.
  ASSERT_TRUE(PumpUntil([] {
    if (!OpenClipboard(nullptr)) return false;
    CloseClipboard();
    return true;
  }));
  edit->SelectAll();
  edit->CutToClipboard();
  // The cut empties the edit and puts "abcd" on the clipboard for the pastes below.
  EXPECT_EQ(edit->Text(), u"");
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), u"abcd");

  edit->SetReadOnly(true);
  edit->SelectAll();
  edit->CutToClipboard();
  Type(*edit, u"z");
  // While read-only, neither the cut nor typing changes the text.
  EXPECT_EQ(edit->Text(), u"abcd");
  edit->SetReadOnly(false);
  edit->SetMaxLength(0);
  edit->SetSelStart(4);
  edit->PasteFromClipboard();
  // A limit of 0 lifts it, so pasting "abcd" at position 4 gives eight characters.
  EXPECT_EQ(edit->Text(), u"abcdabcd");
}

TEST_F(EditTest, EnteringByKeyboardSelectsAllButAClickDoesNot) {
  TForm* form = NewForm();
  auto* first = Make<TCustomEdit>(form, Bounds(10, 10, 150, 24));
  auto* edit = Make<TCustomEdit>(form, Bounds(10, 50, 150, 24));
  first->SetFocus();
  edit->SetText(u"some text");
  edit->SetFocus();
  // Moving focus in from the other edit selects all 9 characters of "some text".
  EXPECT_EQ(edit->SelLength(), 9);

  first->SetFocus();
  edit->SetSelStart(0);
  edit->SetAutoSelect(false);
  edit->SetFocus();
  // With AutoSelect off, the selection set before entering stays as it was, empty at 0.
  EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(EditTest, AlignmentPlacesTheTextAndTheCueBannerShowsWhileEmpty) {
  TForm* form = NewForm(300, 100);
  auto* edit = Make<TCustomEdit>(form, Bounds(10, 10, 280, 24));
  // No border, a white background and black text make every non-white pixel part of the text.
  edit->SetBorderStyle(bsNone);
  edit->SetColor(clWhite);
  edit->Font().SetColor(clBlack);
  edit->SetText(u"MMMM");
  const TColor white = ColorToRGB(clWhite);
  auto inkColumns = [&](TBitmap& bitmap) {
    // Left starts at the width and Right at 0, so a capture with no ink comes back with Right 0.
    TRect ink{bitmap.Width(), 0, 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        if (bitmap.Canvas().Pixel(x, y) != white) {
          ink.Left = std::min(ink.Left, x);
          ink.Right = std::max(ink.Right, x + 1);
        }
    return ink;
  };
  TRect left = inkColumns(*CaptureWindow(edit->Handle()));
  // 140 is half the edit's 280-pixel width: left-aligned text must end before the middle and
  // right-aligned text start after it.
  EXPECT_LT(left.Right, 140);
  edit->SetAlignment(taRightJustify);
  TRect right = inkColumns(*CaptureWindow(edit->Handle()));
  EXPECT_GT(right.Left, 140);
  // Only the place changes, so the ink is just as wide.
  EXPECT_EQ(right.Right - right.Left, left.Right - left.Left);

  edit->SetText(u"");
  EXPECT_EQ(inkColumns(*CaptureWindow(edit->Handle())).Right, 0);
  edit->SetTextHint(u"search");
  wchar_t banner[32] = {};
  // The cue banner is read straight from the control into a 32-character buffer.
  SendMessageW(edit->Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(banner), 32);
  EXPECT_EQ(String(reinterpret_cast<char16_t*>(banner)), u"search");
  // A window made anew gets it again.
  edit->SetAlignment(taLeftJustify);
  // The edit is still empty, so the ink here can only come from the banner.
  EXPECT_GT(inkColumns(*CaptureWindow(edit->Handle())).Right, 0);
  edit->SetText(u"x");
  edit->SetText(u"");
  edit->SetTextHint(u"");
  // With both the text and the hint empty, nothing is drawn.
  EXPECT_EQ(inkColumns(*CaptureWindow(edit->Handle())).Right, 0);
}

// ---------------------------------------------------------------------------

TEST_F(EditTest, AListBoxKeepsRowsObjectsAndTheSelection) {
  TForm* form = NewForm();
  auto* list = Make<TListBox>(form, Bounds(10, 10, 150, 120));
  list->SetItemHeight(20);
  for (int i = 0; i < 30; ++i) list->AddItem(u"row " + IntToStr(i), i * 10);
  EXPECT_EQ(list->Count(), 30);
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 30);
  EXPECT_EQ(list->Objects(7), 70);
  list->SetObjects(7, 5);
  EXPECT_EQ(list->Objects(7), 5);
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(12);
  EXPECT_EQ(list->ItemIndex(), 12);
  list->SetTopIndex(10);
  EXPECT_EQ(list->TopIndex(), 10);
  // With row 10 at the top and 20-pixel rows, row 12 starts two rows down, at 2 × 20 = 40.
  EXPECT_EQ(list->ItemRect(12).Top, 40);
  // y 45 falls inside row 12's span of 40 to 60.
  EXPECT_EQ(list->ItemAtPos({5, 45}, true), 12);
  list->AddItem(u"last");
  EXPECT_EQ(list->ItemIndex(), 12);  // growing keeps the selection and the top row
  EXPECT_EQ(list->TopIndex(), 10);
  list->Delete(3);
  EXPECT_EQ(list->Items(3), u"row 4");
  // Deleting row 3 moves later rows up one, so "row 4" becomes row 3 and the selection moves from
  // 12 to 11.
  EXPECT_EQ(list->ItemIndex(), 11);
  // After adding one row and deleting one, there are 30 rows, so index 30 is one past the last.
  EXPECT_THROW(list->Items(30), EListError);

  std::vector<String> texts{u"x", u"y", u"z"};
  // The list takes the three texts with objects of 0 and no selection, and the vector gets back
  // the list's old rows.
  list->ExchangeItems(texts);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Items(2), u"z");
  EXPECT_EQ(list->Objects(2), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(texts.size(), 30u);  // the rows it had come back
  EXPECT_EQ(texts[29], u"last");
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 3);

  list->SetItems({u"a", u"b"});
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->ItemIndex(), -1);
  // With only two 20-pixel rows, y 45 is below every row.
  EXPECT_EQ(list->ItemAtPos({5, 45}, true), -1);
  list->Clear();
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(EditTest, AListBoxDrawsEachVisibleRowThroughDrawItem) {
  TForm* form = NewForm();
  auto* list = Make<TListBox>(form, Bounds(10, 10, 150, 100));
  // With no border, row tops start at 0 in the captured image.
  list->SetBorderStyle(bsNone);
  list->SetItemHeight(20);
  list->SetItems({u"a", u"b", u"c"});
  list->SetItemIndex(1);
  std::vector<int> drawn;
  list->OnDrawItem = [&](TComponent*, int index, const TRect& rect, TOwnerDrawState state) {
    drawn.push_back(index);
    EXPECT_EQ(rect.Top, index * 20);
    EXPECT_EQ((state & odSelected) != 0, index == 1);
    list->Canvas().Brush().SetColor(index == 1 ? clRed : clLime);
    list->Canvas().FillRect(rect);
  };
  auto picture = CaptureWindow(list->Handle());
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_EQ(picture->Canvas().Pixel(5, 5), ColorToRGB(clLime));
  EXPECT_EQ(picture->Canvas().Pixel(5, 25), ColorToRGB(clRed));
  EXPECT_EQ(picture->Canvas().Pixel(5, 45), ColorToRGB(clLime));
  // y 65 lies below the third row, so the list's own window colour shows there.
  EXPECT_EQ(picture->Canvas().Pixel(5, 65), ColorToRGB(clWindow));
}

}  // namespace

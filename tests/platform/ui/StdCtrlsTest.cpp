/*
 * Drives the standard controls, the page control and the colour and font dialogs on one shared
 * form, through real window messages and typed keys. Put creates a control on the shared form,
 * places it and sets its caption. Send passes a message straight to the control's window.
 * TextWidthIn measures text apart from any control, so sizes that a control reports can be
 * compared with it. Controls made with CreateComponent are freed at the end of their test so that
 * the shared form stays empty for the next one.
 */
#include "platform/ui/StdCtrls.h"

#include <commdlg.h>
#include <dlgs.h>

#include <functional>

#include "platform/ui/Dialogs.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/PageControl.h"
#include "tests/platform/ui/DialogAnswer.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

class StdCtrlsTest : public SharedFormTest {
 protected:
  StdCtrlsTest() : SharedFormTest({100, 100, 500, 400}, {400, 300}) {}

  // An empty caption is not set, which leaves the control's own default caption in place.
  template <class T>
  T* Put(int left, int top, const String& caption = String()) {
    T* control = NewOnSharedForm<T>();
    control->SetLeft(left);
    control->SetTop(top);
    if (!caption.empty()) control->SetCaption(caption);
    return control;
  }
};

LRESULT Send(TWinControl& control, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(control.Handle(), msg, wParam, lParam);
}

// Width of a text in a font, measured here without the control.
int TextWidthIn(const TFont& font, const String& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// BM_CLICK runs the button's click handler once and copies the button's modal result to the form.
TEST_F(StdCtrlsTest, ButtonClickFiresOnceAndEndsTheModalRunWithItsResult) {
  TButton* button = Put<TButton>(10, 10, u"OK");
  button->SetModalResult(mrOk);
  int clicks = 0;
  button->OnClick = [&](TComponent*) { ++clicks; };
  SharedForm().SetModalResult(mrNone);
  Send(*button, BM_CLICK);
  Pump();
  EXPECT_EQ(1, clicks);
  EXPECT_EQ(mrOk, SharedForm().ModalResult());
  // The modal result is reset because the form is shared with later tests.
  SharedForm().SetModalResult(mrNone);
}

// Enter in the edit clicks the default button and Escape clicks the cancel button, in that order.
TEST_F(StdCtrlsTest, EnterClicksTheDefaultOrTheFocusedButtonAndEscapeTheCancelButton) {
  TCustomEdit* edit = Put<TCustomEdit>(10, 10);
  TButton* ok = Put<TButton>(10, 40, u"OK");
  TButton* cancel = Put<TButton>(100, 40, u"Cancel");
  TButton* other = Put<TButton>(190, 40, u"Other");
  ok->SetDefault(true);
  cancel->SetCancel(true);
  std::vector<String> clicked;
  for (TButton* b : {ok, cancel, other}) b->OnClick = [&clicked, b](TComponent*) { clicked.push_back(b->Caption()); };

  ASSERT_TRUE(FocusControl(*edit));
  TypeKey(VK_RETURN);
  TypeKey(VK_ESCAPE);
  EXPECT_EQ((std::vector<String>{u"OK", u"Cancel"}), clicked);
  EXPECT_TRUE(Send(*ok, WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);

  clicked.clear();
  // While another push button has the focus, Enter clicks that button and OK stops reporting
  // itself as the default push button.
  ASSERT_TRUE(FocusControl(*other));
  TypeKey(VK_RETURN);
  EXPECT_EQ(std::vector<String>{u"Other"}, clicked);
  EXPECT_FALSE(Send(*ok, WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);

  // A disabled default button takes no Enter.
  clicked.clear();
  ASSERT_TRUE(FocusControl(*edit));
  ok->SetEnabled(false);
  TypeKey(VK_RETURN);
  EXPECT_TRUE(clicked.empty());
}

// OnClick fires for a user click and for a SetChecked that changes the state, with Checked already
// updated, so the handler records true, false, true.
TEST_F(StdCtrlsTest, CheckBoxTogglesByClickAndBySettingWithOneClickEach) {
  TCheckBox* box = Put<TCheckBox>(10, 10, u"Check");
  std::vector<bool> seen;
  box->OnClick = [&](TComponent*) { seen.push_back(box->Checked()); };
  Send(*box, BM_CLICK);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(BST_CHECKED, Send(*box, BM_GETCHECK));
  Send(*box, BM_CLICK);
  EXPECT_FALSE(box->Checked());
  box->SetChecked(true);
  box->SetChecked(true);  // no change, no click
  EXPECT_EQ(BST_CHECKED, Send(*box, BM_GETCHECK));
  EXPECT_EQ((std::vector<bool>{true, false, true}), seen);
}

// The state set before the control has a parent is written to the window when the window is made.
TEST_F(StdCtrlsTest, CheckedStateSurvivesTheWindowBeingMadeLater) {
  TCheckBox* box = CreateComponent<TCheckBox>(&SharedForm());
  box->SetChecked(true);
  box->SetParent(&SharedForm());
  EXPECT_EQ(BST_CHECKED, Send(*box, BM_GETCHECK));
  box->Free();
}

// Only radios with the same parent exclude each other; the one placed directly on the form stays
// checked through all the clicks inside the group.
TEST_F(StdCtrlsTest, RadioButtonsOfOneParentExcludeEachOther) {
  TGroupBox* group = Put<TGroupBox>(10, 10, u"Group");
  std::vector<TRadioButton*> radios;
  std::vector<int> clicks(3);
  for (int i = 0; i < 3; ++i) {
    TRadioButton* radio = CreateComponent<TRadioButton>(group);
    radio->SetParent(group);
    radio->SetBounds(8, 20 + 20 * i, 100, 17);
    radio->SetCaption(u"Radio " + IntToStr(i));
    radio->OnClick = [&clicks, i](TComponent*) { ++clicks[static_cast<size_t>(i)]; };
    radios.push_back(radio);
  }
  TRadioButton* outside = Put<TRadioButton>(220, 10, u"Elsewhere");
  outside->SetChecked(true);

  // The system control's click, reflected through the group box.
  Send(*radios[1], BM_CLICK);
  EXPECT_TRUE(radios[1]->Checked());
  Send(*radios[2], BM_CLICK);
  EXPECT_FALSE(radios[1]->Checked());
  EXPECT_TRUE(radios[2]->Checked());
  EXPECT_EQ(BST_UNCHECKED, Send(*radios[1], BM_GETCHECK));
  Send(*radios[2], BM_CLICK);  // already checked: no click
  EXPECT_EQ((std::vector<int>{0, 1, 1}), clicks);
  EXPECT_TRUE(outside->Checked());
}

// Setting ItemIndex from code fires no OnChange; only a CBN_SELCHANGE, from a message or from the
// keyboard, does.
TEST_F(StdCtrlsTest, ComboBoxReportsTheUsersChoiceOnly) {
  TComboBox* combo = Put<TComboBox>(10, 10);
  for (const char16_t* item : {u"16", u"32", u"48"}) combo->AddItem(item);
  std::vector<int> changes;
  combo->OnChange = [&](TComponent*) { changes.push_back(combo->ItemIndex()); };
  combo->SetItemIndex(0);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(3, Send(*combo, CB_GETCOUNT));

  // The list's own selection and its notification to the parent, as a user's pick.
  Send(*combo, CB_SETCURSEL, 2);
  // The notification goes to the form, with the control's ID and its handle, as the system would
  // send it.
  SendMessageW(SharedForm().Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo->Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo->Handle()));
  EXPECT_EQ(std::vector<int>{2}, changes);

  // The keyboard picks the item above.
  ASSERT_TRUE(FocusControl(*combo));
  TypeKey(VK_UP);
  EXPECT_EQ((std::vector<int>{2, 1}), changes);
  EXPECT_EQ(u"32", combo->Items(combo->ItemIndex()));
  // Reading past the last item throws EListError.
  EXPECT_THROW(combo->Items(3), EListError);
  // An index past the end leaves no item selected.
  combo->SetItemIndex(7);
  EXPECT_EQ(-1, combo->ItemIndex());
}

// Items and the selection stored before the window exists are passed to it when the parent is set.
TEST_F(StdCtrlsTest, ComboBoxKeepsItemsAndChoiceMadeBeforeItsWindow) {
  TComboBox* combo = CreateComponent<TComboBox>(&SharedForm());
  combo->AddItem(u"1");
  combo->AddItem(u"2");
  combo->SetItemIndex(1);
  combo->SetParent(&SharedForm());
  EXPECT_EQ(1, Send(*combo, CB_GETCURSEL));
  EXPECT_EQ(2, Send(*combo, CB_GETCOUNT));
  combo->Free();
}

// With AutoSize on, the width matches the caption's width measured apart from the control, and
// CaptionExtent agrees with it.
TEST_F(StdCtrlsTest, LabelTakesTheSizeOfItsCaption) {
  TLabel* label = Put<TLabel>(10, 10, u"バージョン情報");
  const int width = TextWidthIn(label->Font(), u"バージョン情報");
  EXPECT_EQ(width, label->Width());
  EXPECT_EQ(label->CaptionExtent().cx, label->Width());
  label->SetCaption(u"バージョン情報とクレジット");
  EXPECT_EQ(TextWidthIn(label->Font(), u"バージョン情報とクレジット"), label->Width());
  EXPECT_GT(label->Width(), width);

  const int height = label->Height();
  TFont bigger;
  bigger.Assign(label->Font());
  bigger.SetSize(label->Font().Size() * 2);
  label->SetFont(bigger);
  EXPECT_GT(label->Height(), height);

  // With AutoSize off, a shorter caption leaves the width it already had.
  label->SetAutoSize(false);
  label->SetCaption(u"x");
  EXPECT_GT(label->Width(), TextWidthIn(label->Font(), u"x"));
}

// A button's width adds a margin to the text, and a check box's adds at least the check mark's
// width; a radio button measures the same as a check box.
TEST_F(StdCtrlsTest, CaptionWidthsCoverTheTextAndWhatTheControlDrawsBesideIt) {
  const String caption = u"サムネイルに枠を付ける";
  TButton* button = Put<TButton>(10, 10, caption);
  TCheckBox* box = Put<TCheckBox>(10, 40, caption);
  TRadioButton* radio = Put<TRadioButton>(10, 70, caption);
  const int text = TextWidthIn(SharedForm().Font(), caption);
  EXPECT_GT(button->CaptionWidth(), text);
  EXPECT_GE(box->CaptionWidth(), text + GetSystemMetrics(SM_CXMENUCHECK));
  EXPECT_EQ(box->CaptionWidth(), radio->CaptionWidth());
  EXPECT_EQ(text, MeasureCaption(SharedForm().Font(), caption).cx);
  // "&" marks a key and takes no room.
  EXPECT_EQ(MeasureCaption(SharedForm().Font(), u"Option(O)").cx,
            MeasureCaption(SharedForm().Font(), u"Option(&O)").cx);
}

// Lines are joined with CR LF and split back on it, and SetVerticalScrollBar sets the WS_VSCROLL
// style.
TEST_F(StdCtrlsTest, MemoLinesRoundTripAndCtrlASelectsAll) {
  TMemo* memo = Put<TMemo>(10, 10);
  memo->SetReadOnly(true);
  memo->SetVerticalScrollBar(true);
  memo->SetLines({u"* zlib 1.2.13", u"  Copyright"});
  memo->AddLine(u"  https://example.invalid/");
  EXPECT_EQ(u"* zlib 1.2.13\r\n  Copyright\r\n  https://example.invalid/", memo->Text());
  EXPECT_EQ((std::vector<String>{u"* zlib 1.2.13", u"  Copyright", u"  https://example.invalid/"}), memo->Lines());
  EXPECT_TRUE(GetWindowLongPtrW(memo->Handle(), GWL_STYLE) & WS_VSCROLL);

  ASSERT_TRUE(FocusControl(*memo));
  memo->SetSelStart(0);
  // Ctrl+A selects the whole text from 0, whatever the caret position before.
  TypeKey('A', ssCtrl);
  EXPECT_EQ(0, memo->SelStart());
  EXPECT_EQ(static_cast<int>(memo->Text().size()), memo->SelLength());
}

// Without WantReturns the memo passes Enter on to the default button and its text stays the same;
// with it the memo keeps Enter and the button gets no click.
TEST_F(StdCtrlsTest, MemoWithoutReturnsLeavesEnterToTheDefaultButton) {
  TMemo* memo = Put<TMemo>(10, 10);
  TButton* ok = Put<TButton>(10, 120, u"OK");
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TComponent*) { ++clicks; };
  memo->SetWantReturns(false);
  memo->SetText(u"text");
  ASSERT_TRUE(FocusControl(*memo));
  TypeKey(VK_RETURN);
  EXPECT_EQ(1, clicks);
  EXPECT_EQ(u"text", memo->Text());

  memo->SetWantReturns(true);
  memo->SetSelStart(4);
  TypeKey(VK_RETURN);
  EXPECT_EQ(1, clicks);
}

TEST_F(StdCtrlsTest, MemoContextPopupHandledOpensNoMenu) {
  TMemo* memo = Put<TMemo>(10, 10);
  int asked = 0;
  // Setting handled is what keeps the edit's own menu shut.
  memo->OnContextPopup = [&](TComponent*, TPoint, bool& handled) {
    ++asked;
    handled = true;
  };
  const TPoint p = memo->ClientToScreen({5, 5});
  // Were the edit's own menu to open, its loop would hold this call.
  Send(*memo, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo->Handle()), MAKELPARAM(p.X, p.Y));
  EXPECT_EQ(1, asked);
}

// Sheets take their page index from the order in which they are added, and only the active one is
// showing and has a visible window.
TEST_F(StdCtrlsTest, PageControlShowsOnePageByIndex) {
  TPageControl* pages = Put<TPageControl>(10, 10);
  pages->SetBounds(10, 10, 200, 150);
  std::vector<TTabSheet*> sheets;
  for (int i = 0; i < 3; ++i) {
    TTabSheet* sheet = CreateComponent<TTabSheet>(&SharedForm());
    sheet->SetPageControl(pages);
    sheets.push_back(sheet);
  }
  ASSERT_EQ(3, pages->PageCount());
  EXPECT_EQ(0, pages->ActivePageIndex());
  pages->SetActivePageIndex(2);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i == 2, sheets[static_cast<size_t>(i)]->Showing());
    EXPECT_EQ(i == 2, IsWindowVisible(sheets[static_cast<size_t>(i)]->Handle()) != FALSE);
    EXPECT_EQ(i, sheets[static_cast<size_t>(i)]->PageIndex());
  }
  // The active sheet fills the page control's client area.
  EXPECT_EQ(pages->ClientRect(), sheets[2]->BoundsRect());
  // An index past the last page leaves no active page.
  pages->SetActivePageIndex(5);
  EXPECT_EQ(nullptr, pages->ActivePage());
  pages->SetActivePageIndex(1);
  sheets[1]->Free();  // the shown page goes: the next one in its place shows
  EXPECT_EQ(2, pages->PageCount());
  EXPECT_EQ(sheets[2], pages->ActivePage());
  EXPECT_TRUE(sheets[2]->Showing());
  sheets[0]->Free();
  sheets[2]->Free();
  // With every page freed the active index is -1.
  EXPECT_EQ(-1, pages->ActivePageIndex());
}


// Posted, not sent, so the dialog handles the press in its own loop after the answer callback has
// returned.
void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// On OK the dialog returns its colour and always 16 custom colours named ColorA onwards; a letter
// that was not given, such as B, comes back as FFFFFF.
TEST_F(StdCtrlsTest, ColorDialogReturnsTheColourAndCustomColours) {
  TColorDialog* dialog = CreateComponent<TColorDialog>(&SharedForm());
  dialog->SetColor(static_cast<TColor>(0x00336699));
  dialog->SetCustomColors({u"ColorA=123456", u"ColorC=ABCDEF", u"Junk", u"ColorQ=000000"});
  bool confirmed;
  {
    TDialogAnswer answer([](HWND window) {
      Press(window, IDOK);
      return true;
    });
    confirmed = dialog->Execute(SharedForm().Handle());
  }
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(0x00336699, dialog->Color());
  ASSERT_EQ(16u, dialog->CustomColors().size());
  EXPECT_EQ(u"ColorA=123456", dialog->CustomColors()[0]);
  EXPECT_EQ(u"ColorB=FFFFFF", dialog->CustomColors()[1]);
  EXPECT_EQ(u"ColorC=ABCDEF", dialog->CustomColors()[2]);

  // Cancel returns false and leaves the colour set before the call.
  dialog->SetColor(clRed);
  {
    TDialogAnswer answer([](HWND window) {
      Press(window, IDCANCEL);
      return true;
    });
    confirmed = dialog->Execute(SharedForm().Handle());
  }
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(clRed, dialog->Color());
  dialog->Free();
}

// The faces installed here, by pitch.
struct TFaces {
  // Face names, split by the pitch bits of the enumerated font.
  std::vector<String> Fixed, Proportional;
};

// Skips faces that are not TrueType and names starting with '@'; the low two bits of
// lfPitchAndFamily give the pitch, and returning 1 carries on the enumeration.
int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM faces) {
  if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == L'@') return 1;
  auto* f = reinterpret_cast<TFaces*>(faces);
  const String name = ToString(font->lfFaceName);
  ((font->lfPitchAndFamily & 3) == FIXED_PITCH ? f->Fixed : f->Proportional).push_back(name);
  return 1;
}

// Enumerates the installed faces first, so the test can name a real fixed face and check that no
// proportional face appears in the dialog's name list.
TEST_F(StdCtrlsTest, FontDialogWithFixedPitchOnlyListsNoProportionalFace) {
  TFaces faces;
  LOGFONTW all{};
  // DEFAULT_CHARSET with an empty face name lists faces of every character set.
  all.lfCharSet = DEFAULT_CHARSET;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &all, reinterpret_cast<FONTENUMPROCW>(&CollectFace), reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, dc);
  ASSERT_FALSE(faces.Fixed.empty());
  ASSERT_FALSE(faces.Proportional.empty());

  TFontDialog* dialog = CreateComponent<TFontDialog>(&SharedForm());
  dialog->SetFixedPitchOnly(true);
  dialog->Font().SetName(faces.Fixed.front());
  dialog->Font().SetSize(12);
  std::vector<String> listed;
  bool confirmed;
  {
    TDialogAnswer answer([&](HWND window) {
      // cmb1 is the dialog's face name combo box.
      HWND names = GetDlgItem(window, cmb1);
      const int count = static_cast<int>(SendMessageW(names, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        // The buffer is zeroed and one longer than LF_FACESIZE, so a name that is too long to read
        // is listed as an empty string.
        wchar_t name[LF_FACESIZE + 1] = {};
        if (SendMessageW(names, CB_GETLBTEXTLEN, i, 0) <= LF_FACESIZE)
          SendMessageW(names, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        listed.push_back(ToString(name));
      }
      Press(window, IDOK);
      return true;
    });
    confirmed = dialog->Execute(SharedForm().Handle());
  }
  ASSERT_TRUE(confirmed);
  // The face and size set before Execute come back unchanged after OK.
  EXPECT_EQ(faces.Fixed.front(), dialog->Font().Name());
  EXPECT_EQ(12, dialog->Font().Size());
  EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), faces.Fixed.front()));
  for (const String& face : faces.Proportional)
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), face)) << ToUtf8(face);
  dialog->Free();
}

}  // namespace

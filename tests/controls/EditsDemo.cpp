// A window holding the edit boxes and the list grid, for a look at them: a number box,
// flat edits (one empty, showing its cue banner), a key box holding a combination, the
// find box with its list open and a list grid scrolled to a selected row.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "platform/ui/Application.h"
#include "tests/controls/DemoForm.h"
#include "platform/ui/Forms.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdHistoryEdit.h"
#include "QdUnits/controls/QdHotkey.h"
#include "QdUnits/controls/QdSpinEdit.h"

namespace {

template <class T>
T* Add(TForm* form, int left, int top, int width, int height) {
  auto* control = CreateComponent<T>(form);
  control->SetBounds(left, top, width, height);
  control->SetParent(form);
  return control;
}

// A key as the keyboard sends it (scan code in the data), with the keyboard state saying
// which modifiers are held, as the key box reads them.
void SendKey(HWND window, WORD key, TShiftState held, bool down) {
  BYTE state[256];
  GetKeyboardState(state);
  BYTE saved[256];
  std::copy(std::begin(state), std::end(state), saved);
  state[VK_SHIFT] = (held & ssShift) ? 0x80 : 0;
  state[VK_CONTROL] = (held & ssCtrl) ? 0x80 : 0;
  SetKeyboardState(state);
  LPARAM data = 1 | (LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  if (key == VK_DOWN) data |= LPARAM(1) << 24;  // extended
  if (!down) data |= LPARAM(3) << 30;
  SendMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, key, data);
  SetKeyboardState(saved);
}

constexpr const char16_t* kHeaders[] = {u"名前", u"サイズ", u"種類", u"更新日時"};
constexpr const char16_t* kKinds[] = {u"JPEG 画像", u"PNG 画像", u"テキスト文書", u"GIF 画像"};
constexpr const char16_t* kNames[] = {u"清水寺の夕暮れ", u"議事録", u"桜並木", u"readme", u"地図"};
constexpr const char16_t* kExtensions[] = {u".jpg", u".png", u".txt", u".gif"};

String CellText(int col, int64_t row) {
  if (row == 0) return kHeaders[col];
  const int i = static_cast<int>(row - 1);
  switch (col) {
    case 0:
      return kNames[i % std::size(kNames)] + (u"_" + IntToStr(100 + i)) + kExtensions[i % std::size(kExtensions)];
    case 1:
      return IntToStr(1 + (i * 7919) % 4096) + u" KB";
    case 2:
      return kKinds[i % std::size(kKinds)];
    default:
      return u"2024/0" + IntToStr(1 + i % 9) + u"/" + IntToStr(10 + i % 18) + u" 1" + IntToStr(i % 10) + u":3" +
             IntToStr(i % 10);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    TApplication& app = Application();
    TForm* form = NewDemoForm(u"編集部品", clBtnFace, Rect(20, 20, 780, 580));

    auto* spin = Add<TQdSpinEdit>(form, 16, 16, 110, 23);
    spin->SetValueKind(vkFloat);
    spin->SetDecimalPlaces(1);
    spin->SetIncrement(0.5);
    spin->SetMinValue(0);
    spin->SetMaxValue(1000);
    spin->SetValue(12.5);

    auto* flat = Add<TQdEdit>(form, 142, 16, 190, 23);
    flat->SetBorderStyle(bsNone);
    flat->SetFlatStyle(qfsFlatNormal);
    flat->SetText(u"平らな枠の編集欄");

    auto* cue = Add<TQdEdit>(form, 348, 16, 150, 23);
    cue->SetBorderStyle(bsNone);
    cue->SetFlatStyle(qfsFlatRounded);
    cue->SetTextHint(u"検索");

    auto* hotkey = Add<TQdHotKey>(form, 514, 16, 210, 23);

    auto* history = Add<TQdHistoryEdit>(form, 16, 60, 260, 23);
    history->SetBorderStyle(bsNone);
    history->SetFlatStyle(qfsFlatNormal);
    history->SetAutoComplete(true);
    for (const char16_t* entry : {u"KolaPeek2", u"文字コード", u"0x4D5A", u"検索語", u"画像の幅", u"Shift_JIS",
                                  u"タブ区切り", u"最後の行"})
      history->OrgStrList().Add(entry);

    auto* grid = Add<TQdGrid>(form, 292, 60, 444, 440);
    grid->SetColor(clWindow);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetColCount(4);
    grid->SetRowCount(41);
    grid->SetDefaultRowHeight(20);
    grid->SetColWidths(0, 150);
    grid->SetColWidths(1, 66);
    grid->SetColWidths(2, 84);
    grid->SetColWidths(3, 120);
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goRowSelect | goThumbTracking);
    grid->ViewOptions().AdjustDefaultColors();
    grid->OnDrawCell = [grid](TComponent*, int col, int64_t row, const TRect& rect, TGridDrawState) {
      TCanvas& canvas = grid->Canvas();
      const String text = CellText(col, row);
      const int y = rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
      canvas.TextRect(rect, rect.Left + 4, y, text);
    };
    grid->SetRow(23);

    form->Show();
    app.ProcessMessages();

    // Ctrl + Shift + A pressed in the key box.
    HWND key = hotkey->Handle();
    SendKey(key, VK_CONTROL, ssCtrl, true);
    SendKey(key, VK_SHIFT, ssCtrl | ssShift, true);
    SendKey(key, 'A', ssCtrl | ssShift, true);
    SendKey(key, 'A', ssCtrl | ssShift, false);
    SendKey(key, VK_SHIFT, ssCtrl, false);
    SendKey(key, VK_CONTROL, 0, false);

    // The find box focused; Down opens its list, a second Down selects the first entry.
    SetForegroundWindow(form->Handle());
    history->SetFocus();
    app.ProcessMessages();
    HWND find = history->Handle();
    SendKey(find, VK_DOWN, 0, true);
    SendKey(find, VK_DOWN, 0, false);
    SendKey(find, VK_DOWN, 0, true);
    SendKey(find, VK_DOWN, 0, false);

    app.Run();
    app.Finalize();
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 1;
  }
  return 0;
}

/*
 * Builds the About dialog in code: an icon, a vertical spacer, four labels, a horizontal spacer, a
 * read-only credits memo and an OK button on a fixed client area. The constructor places the
 * controls and wires the events; FormShow applies the language file, fills the credits, sizes OK
 * to its caption and narrows the memo to fit. The web-site label looks like a link while the mouse
 * is over it, and clicking it opens the address through the replaceable OpenWebAddress, with a
 * language-aware error box on failure. ExecuteAbout shows the form modally and frees it
 * afterwards.
 */
#include "app/dialogs/About.h"

#include <shellapi.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>

#include "app/common/KPLib.h"
#include "app/dialogs/LangDialogs.h"
#include "app/dialogs/QdVersionInfo.h"
#include "app/formats/AboutText.h"
#include "app/formats/LangTable.h"
#include "app/settings/IniStore.h"
#include "app/settings/Lang.h"
#include "platform/base/Exception.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/controls/QdSpacer.h"

const char16_t kWebSiteAddress[] = u"https://kolapeek2.example.org/";

// LR_SHARED: the system owns the icon, so it is never destroyed here.
HICON LoadProgramIcon(int size) {
  // Resource 1 is the executable's first icon group (resources/app.rc).
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
}

// The program's icon, 48 x 48, centred in the control.
class TAboutIcon : public TGraphicControl {
 public:
  explicit TAboutIcon(TComponent* AOwner) : TGraphicControl(AOwner) {
    FIcon = LoadProgramIcon(48);
    // Without the executable's icon, the stock application icon is shown.
    if (!FIcon) FIcon = LoadIconW(nullptr, IDI_APPLICATION);
  }

 protected:
  void Paint() override {
    if (!FIcon) return;
    constexpr int size = 48;
    // A control smaller than 48 gives negative offsets, and the icon is clipped.
    DrawIconEx(Canvas().Handle(), (Width() - size) / 2, (Height() - size) / 2, FIcon, size, size, 0, nullptr,
               DI_NORMAL);
  }

 private:
  HICON FIcon = nullptr;  // shared: not destroyed
};

namespace {

constexpr int kClientWidth = 412;
constexpr int kClientHeight = 206;
constexpr int kLabelLeft = 74;
constexpr int kMargin = 8;

// Each byte is widened to one character, which suits only plain ASCII version strings.
String Latin(const char* text) { return String(text, text + std::char_traits<char>::length(text)); }

String JpegVersion() {
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
  return PackedVersionText(LIBJPEG_TURBO_VERSION_NUMBER);
#else
  // The version's tens digit and units digit become major and minor: a value of 62 gives "6.2".
  return IntToStr(JPEG_LIB_VERSION / 10) + u"." + IntToStr(JPEG_LIB_VERSION % 10);
#endif
}

}  // namespace

std::vector<String> AboutCreditLines() {
  struct TCredit {
    String Name;
    String Version;
    const char16_t* Notice;
    const char16_t* Address;
  };
  const TCredit credits[] = {
      {u"zlib", Latin(ZLIB_VERSION), u"Copyright (C) Jean-loup Gailly and Mark Adler", u"https://zlib.net/"},
      {u"libpng", Latin(PNG_LIBPNG_VER_STRING), u"Copyright (C) the PNG Reference Library Authors",
       u"http://www.libpng.org/pub/png/libpng.html"},
      {u"giflib",
       IntToStr(GIFLIB_MAJOR) + u"." + IntToStr(GIFLIB_MINOR) + u"." + IntToStr(GIFLIB_RELEASE),
       u"Copyright (C) Eric S. Raymond and the giflib authors", u"https://giflib.sourceforge.net/"},
      {u"libjpeg-turbo", JpegVersion(),
       u"Copyright (C) the libjpeg-turbo Project and the Independent JPEG Group",
       u"https://libjpeg-turbo.org/"},
      {u"OpenJPEG", Latin(opj_version()), u"Copyright (C) the OpenJPEG authors (BSD licence)",
       u"https://www.openjpeg.org/"},
  };
  // Three lines per credit: name with version, then notice and address, each indented.
  std::vector<String> lines;
  for (const TCredit& credit : credits) {
    lines.push_back(u"* " + credit.Name + u" " + credit.Version);
    lines.push_back(String(u"    ") + credit.Notice);
    lines.push_back(String(u"    ") + credit.Address);
  }
  return lines;
}

TAboutForm::TAboutForm(TComponent* AOwner) : TForm(AOwner) {
  SetName(u"AboutForm");
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetClientSize(kClientWidth, kClientHeight);

  IconImage = CreateChild<TAboutIcon>(this, u"IconImage");
  IconImage->SetBounds(12, 12, 48, 48);
  VSpacer = CreateChild<TQdSpacer>(this, u"VSpacer");
  VSpacer->SetLineDirection(ldVertical);
  VSpacer->SetLineShape(lsDouble);
  VSpacer->SetBounds(66, 8, 4, 88);
  TitleLabel = CreateChild<TLabel>(this, u"TitleLabel");
  VersionLabel = CreateChild<TLabel>(this, u"VersionLabel");
  AuthorLabel = CreateChild<TLabel>(this, u"AuthorLabel");
  WebSiteLabel = CreateChild<TLabel>(this, u"WebSiteLabel");
  int top = 12;
  // The labels are stacked 22 pixels apart from 12: tops 12, 34, 56 and 78.
  for (TLabel* label : {TitleLabel, VersionLabel, AuthorLabel, WebSiteLabel}) {
    label->SetLeft(kLabelLeft);
    label->SetTop(top);
    top += 22;
  }
  HSpacer = CreateChild<TQdSpacer>(this, u"HSpacer");
  HSpacer->SetLineDirection(ldHorizontal);
  HSpacer->SetLineShape(lsDouble);
  HSpacer->SetBounds(kMargin, 100, kClientWidth - 2 * kMargin, 4);
  CreditMemo = CreateChild<TMemo>(this, u"CreditMemo");
  CreditMemo->SetBounds(kMargin, 108, 330, 92);
  OKButton = CreateChild<TButton>(this, u"OKButton");

  // FormCreate
  OKButton->SetDefault(true);
  // Both Default and Cancel, so Enter and Esc each close the dialog with mrOk.
  OKButton->SetCancel(true);
  OKButton->SetModalResult(mrOk);
  CreditMemo->SetBorderStyle(bsNone);
  CreditMemo->SetColor(clBtnFace);
  CreditMemo->SetReadOnly(true);
  CreditMemo->SetVerticalScrollBar(true);
  CreditMemo->SetWantReturns(false);
  CreditMemo->SetText(String());
  FLinkColor = GetLinkColor();

  // The memo's context menu is suppressed.
  CreditMemo->OnContextPopup = [](TComponent*, TPoint, bool& Handled) { Handled = true; };
  CreditMemo->OnEnter = [this](TComponent*) { CreditMemo->SelectAll(); };
  WebSiteLabel->OnClick = [this](TComponent* Sender) { WebSiteLabelClick(Sender); };
  WebSiteLabel->OnMouseEnter = [this](TComponent*) { WebSiteLabelMouseEnter(); };
  WebSiteLabel->OnMouseLeave = [this](TComponent*) { WebSiteLabelMouseLeave(); };
  OnShow = [this](TComponent*) { FormShow(); };
  OpenWebAddress = [](HWND Owner, const String& Address) {
    // The ShellExecuteW result is turned into an integer, since values of 32 or less are error
    // codes.
    return reinterpret_cast<intptr_t>(ShellExecuteW(Owner, nullptr, W(Address), nullptr, nullptr, SW_SHOWNORMAL));
  };
}

TColor TAboutForm::GetLinkColor() {
  String text = u"0,0,255";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Settings", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    // Once the key opens, the default text is dropped, and only a readable string value takes its
    // place.
    text.clear();
    wchar_t value[256];
    DWORD type = 0;
    // One character is held back so a terminator always fits.
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    if (RegQueryValueExW(key, L"Anchor Color", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      // The stored text need not end in a zero.
      value[std::min<size_t>(bytes / sizeof(wchar_t), std::size(value) - 1)] = 0;
      text = ToString(value);
    }
    RegCloseKey(key);
  }
  return static_cast<TColor>(LinkColorFromText(text));
}

void TAboutForm::FormShow() {
  // The language file is applied before OK is sized, since the caption width depends on its text.
  SetFont(Screen().MenuFont());
  SetDoubleBuffered(true);
  DisableInputMethod(CreditMemo->Handle());
  ApplyLangToAboutForm(*this, LangFileName);
  // The lines are appended on each show, after the text cleared in the constructor.
  for (const String& line : AboutCreditLines()) CreditMemo->AddLine(line);
  TitleLabel->Font().SetSize(TitleLabel->Font().Size() + 1);

  const int buttonWidth = std::max(58, OKButton->CaptionWidth());
  // OK is at least 58 wide and sits in the bottom-right corner: a caption 80 wide gives left 412 -
  // 8 - 80 = 324.
  OKButton->SetBounds(kClientWidth - kMargin - buttonWidth, kClientHeight - kMargin - 25, buttonWidth, 25);
  // A long caption from a language file takes room from the credits box, not from itself.
  CreditMemo->SetWidth(std::min(330, OKButton->Left() - kMargin - CreditMemo->Left()));
  AdjustLabelTops();
  // The credits box selects all its text when entered: the focus starts on OK instead.
  SetActiveControl(OKButton);

  const TQdVersionInfo info(ExecutablePath());
  VersionLabel->SetCaption(info.GetProductVersionText(0));
}

void TAboutForm::AdjustLabelTops() {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* label = dynamic_cast<TLabel*>(Controls(i));
    // Aligned labels and those shorter than 13 pixels keep their tops.
    if (!label || label->Align() != alNone || label->Height() < 13) continue;
    // The canvas gets the label's font first, so the offset is measured with that font.
    label->Canvas().Font().Assign(label->Font());
    label->SetTop(label->Top() + GetCenterOffset(label->Canvas(), 12));
  }
}

void TAboutForm::WebSiteLabelClick(TComponent* Sender) {
  // Only a click on the web-site label opens the address.
  if (Sender != WebSiteLabel) return;
  try {
    const intptr_t result = OpenWebAddress(Handle(), kWebSiteAddress);
    // The failure is thrown so it shares the error box below with any exception from the opener.
    if (result <= 32) throw Exception(Format(u"ErrorCode: %d", {static_cast<int>(result)}));
  } catch (const Exception& error) {
    const String builtin = LangDefault(kLangMsg, u"MsgErrorCannotOpenItem") + u" (%s)";
    // A language file without this message falls back to the built-in text, with the address and
    // reason added.
    const String pattern = MsgErrorCannotOpenItem.empty() ? builtin : MsgErrorCannotOpenItem + u" (%s)";
    ShowMessageBox(LangFormat(pattern, builtin, {String(kWebSiteAddress), error.Message()}), mtError, mbOK, this);
  }
}

void TAboutForm::WebSiteLabelMouseEnter() {
  WebSiteLabel->SetCursor(crHandPoint);
  WebSiteLabel->Font().SetColor(FLinkColor);
  WebSiteLabel->Font().SetStyle(WebSiteLabel->Font().Style() | fsUnderline);
  WebSiteLabel->SetHint(kWebSiteAddress);
  WebSiteLabel->SetShowHint(true);
}

void TAboutForm::WebSiteLabelMouseLeave() {
  WebSiteLabel->SetCursor(crDefault);
  // The colour goes back to the menu font's, which FormShow gave the form.
  WebSiteLabel->Font().SetColor(Screen().MenuFont().Color());
  WebSiteLabel->Font().SetStyle(WebSiteLabel->Font().Style() & ~fsUnderline);
  WebSiteLabel->SetHint(String());
  WebSiteLabel->SetShowHint(false);
}

void ExecuteAbout(TComponent* AOwner) {
  auto* form = CreateComponent<TAboutForm>(AOwner);
  struct TFree {
    TAboutForm* form;
    // The form is freed when the function leaves, even if ShowModal throws.
    ~TFree() { form->Free(); }
  } freeLater{form};
  form->ShowModal();
}

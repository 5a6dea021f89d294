/*
 * Wraps the system colour and font pickers. Each Execute fills a Win32 request from the
 * component's properties, runs the modal dialog and copies the choice back only when the user
 * confirms, so a cancel changes nothing. Custom colours travel as text lines: they are parsed into
 * a 16-slot array before the call and rewritten as a full set of 16 after it.
 */
#include "platform/ui/Dialogs.h"

#include <commdlg.h>

#include <array>

namespace {

constexpr int kCustomColorCount = 16;

// "ColorX=RRGGBB" with X from 'A': the colour in the line's place, or none.
bool ParseCustomColor(const String& line, int& index, COLORREF& color) {
  // Only the exact 13-character form passes. For example "ColorC=00FF80" gives index 2 and value
  // 0x00FF80, while a letter past 'P' is rejected.
  if (line.size() != 13 || line.compare(0, 5, u"Color") != 0 || line[6] != u'=') return false;
  index = line[5] - u'A';
  if (index < 0 || index >= kCustomColorCount) return false;
  uint32_t value = 0;
  for (size_t i = 7; i < 13; ++i) {
    const char16_t c = line[i];
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else
      return false;
    // Each digit shifts in four bits, with the first digit highest; six digits fill at most 24
    // bits, so the value cannot overflow.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  color = value;
  return true;
}

}  // namespace

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute(HWND Owner) {
  std::array<COLORREF, kCustomColorCount> custom;
  // Slots that no line names stay white, and a later line with the same letter overwrites an
  // earlier one.
  custom.fill(RGB(255, 255, 255));
  for (const String& line : FCustomColors) {
    int index;
    COLORREF color;
    if (ParseCustomColor(line, index, color)) custom[static_cast<size_t>(index)] = color;
  }
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = Owner;
  choose.rgbResult = static_cast<COLORREF>(ColorToRGB(FColor));
  choose.lpCustColors = custom.data();
  choose.Flags = CC_RGBINIT | CC_ANYCOLOR | (FFullOpen ? CC_FULLOPEN : 0);
  if (!ChooseColorW(&choose)) return false;
  FColor = static_cast<TColor>(choose.rgbResult);
  FCustomColors.clear();
  // Written with six hex digits, which is the form ParseCustomColor reads back at the next
  // Execute.
  for (int i = 0; i < kCustomColorCount; ++i)
    FCustomColors.push_back(String(u"Color") + static_cast<char16_t>(u'A' + i) + u"=" +
                            IntToHex(custom[static_cast<size_t>(i)], 6));
  return true;
}

// ---------------------------------------------------------------------------

TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

bool TFontDialog::Execute(HWND Owner) {
  LOGFONTW logFont = FFont->LogFont();
  CHOOSEFONTW choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = Owner;
  choose.lpLogFont = &logFont;
  choose.rgbColors = static_cast<COLORREF>(ColorToRGB(FFont->Color()));
  choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | (FFixedPitchOnly ? CF_FIXEDPITCHONLY : 0);
  if (!ChooseFontW(&choose)) return false;
  FFont->Assign(logFont);
  FFont->SetColor(static_cast<TColor>(choose.rgbColors));
  return true;
}

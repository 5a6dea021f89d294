/*
 * Builds the text a key box shows for a key combination from a virtual-key code, the held
 * modifiers and a caller-supplied key name, and reads Ctrl, Shift and Alt back from such a text.
 * The reading searches for the same prefix constants the building writes, so the two functions
 * agree only while they share kCtrl, kShift and kAlt.
 */
#include "QdUnits/controls/QdHotkeyText.h"

namespace {

// Virtual-key codes, kept here so that the text needs no system header.
enum : uint16_t {
  kVkBack = 0x08,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkLWin = 0x5B,
  kVkRWin = 0x5C,
  kVkApps = 0x5D,
};

constexpr char16_t kCtrl[] = u"Ctrl + ";
constexpr char16_t kShift[] = u"Shift + ";
constexpr char16_t kAlt[] = u"Alt + ";

}  // namespace

TQdKeyText QdKeyCombinationText(uint16_t Key, TShiftState Shift, TQdModifiers InvalidModifiers, StringView KeyName) {
  TQdKeyText result;
  // Returns before any prefix is added, so these keys give an empty Text with ModifierOnly false.
  if (Key == kVkLWin || Key == kVkRWin || Key == kVkApps) return result;
  if ((Shift & ssCtrl) && !(InvalidModifiers & QdModifier(qmCtrl))) result.Text += kCtrl;
  if ((Shift & ssShift) && !(InvalidModifiers & QdModifier(qmShift))) result.Text += kShift;
  if ((Shift & ssAlt) && !(InvalidModifiers & QdModifier(qmAlt))) result.Text += kAlt;
  switch (Key) {
    case kVkShift:
    case kVkControl:
    case kVkMenu:
      // The prefixes already written are kept: Shift pressed while Ctrl is held gives "Ctrl +
      // Shift + " with no key name after it.
      result.ModifierOnly = true;
      return result;
    case kVkBack:
      result.Text += u"BkSp";
      break;
    case kVkPrior:
      result.Text += u"PgUp";
      break;
    case kVkNext:
      result.Text += u"PgDn";
      break;
    case kVkInsert:
      result.Text += u"Ins";
      break;
    case kVkDelete:
      result.Text += u"Del";
      break;
    default:
      result.Text += KeyName;
      break;
  }
  return result;
}

TShiftState QdShiftStateFromKeyText(StringView Text) {
  TShiftState shift = 0;
  // The search includes the trailing " + ", so a text that is only a key name such as "Shift"
  // yields no modifier.
  if (Text.find(kCtrl) != StringView::npos) shift |= ssCtrl;
  if (Text.find(kShift) != StringView::npos) shift |= ssShift;
  if (Text.find(kAlt) != StringView::npos) shift |= ssAlt;
  return shift;
}

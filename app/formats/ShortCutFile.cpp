/*
 * Converts shortcut-file entries to and from TShortCut values. SplitShortCutEntry breaks an entry
 * into comma items; the first is parsed as the key code and the second is scanned for modifier
 * tokens. Writing joins ShortCutToKey's key with the same tokens.
 */
#include "app/formats/ShortCutFile.h"

#include "app/formats/IniValues.h"

namespace {

struct TShiftToken {
  TShiftState Member;
  const char16_t* Text;
};

// Table order fixes the order ShiftStateToText writes tokens; reading does not depend on it.
const TShiftToken kShiftTokens[] = {
    {ssCtrl, u"Ctrl+"},    {ssShift, u"Shift+"},   {ssAlt, u"Alt+"},
    {ssLeft, u"Left+"},    {ssRight, u"Right+"},   {ssMiddle, u"Middle+"},
    {ssDouble, u"Double+"}, {ssTouch, u"Touch+"},  {ssPen, u"Pen+"},
};

}  // namespace

std::vector<String> SplitShortCutEntry(StringView text) {
  std::vector<String> items;
  size_t i = 0;
  while (i < text.size()) {
    String item;
    if (text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == u'"') {
          // A doubled quote adds one quote and keeps the item open.
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            item.push_back(u'"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(text[i++]);
      }
      while (i < text.size() && text[i] != u',') ++i;
    } else {
      size_t comma = text.find(u',', i);
      if (comma == StringView::npos) comma = text.size();
      item.assign(text.substr(i, comma - i));
      i = comma;
    }
    items.push_back(std::move(item));
    if (i < text.size()) {  // at a comma
      ++i;
      // A trailing comma adds the empty last item the loop would not reach: "81," gives "81" and
      // "".
      if (i == text.size()) items.emplace_back();
    }
  }
  return items;
}

String ShiftStateToText(TShiftState shift) {
  String r;
  for (const TShiftToken& t : kShiftTokens)
    if (shift & t.Member) r += t.Text;
  return r;
}

TShiftState TextToShiftState(StringView text) {
  TShiftState r = 0;
  for (const TShiftToken& t : kShiftTokens)
    if (text.find(t.Text) != StringView::npos) r |= t.Member;
  return r;
}

std::optional<TShortCut> ShortCutFromEntry(StringView text) {
  std::vector<String> items = SplitShortCutEntry(text);
  if (items.empty()) return std::nullopt;
  std::optional<int32_t> key = IniTextToInt(items[0]);
  if (!key) return std::nullopt;
  TShiftState shift = items.size() > 1 ? TextToShiftState(items[1]) : 0;
  // A valid integer out of range gives scNone, which clears the shortcut, unlike nullopt, which
  // keeps it.
  if (*key < 0 || *key > 255) return scNone;
  return ShortCut(*key, shift);
}

String ShortCutToEntry(TShortCut shortCut) {
  uint16_t key = 0;
  TShiftState shift = 0;
  ShortCutToKey(shortCut, key, shift);
  return IntToStr(key) + u"," + ShiftStateToText(shift);
}

/*
 * Copies every action of an action list into a row of its own, then answers lookups over those
 * rows by shortcut or by name and measures category texts for layout; loading clears the list
 * first, so rows never pile up across repeated loads.
 */
#include "app/dialogs/QdActList.h"

#include <algorithm>
#include <memory>

#include "app/formats/KPLibText.h"
#include "platform/graphics/Graphics.h"

int IndexOfActionByName(const TActionList& AActions, StringView AName) { return AActions.IndexOfName(AName); }

void TQdActItem::SetShortCut(TShortCut AValue) {
  ShortCut = AValue;
  ShortCutText = ShortCutToText(AValue);
}

void TQdActList::LoadFromActionList(const TActionList& AActions, std::span<const String> ACategories) {
  Clear();
  for (int i = 0; i < AActions.Count(); ++i) {
    const TAction& action = AActions.Items(i);
    auto item = std::make_unique<TQdActItem>();
    item->Name = action.Name();
    item->Caption = action.Caption();
    DeleteAccelSuffix(item->Caption);
    // Going through SetShortCut keeps ShortCutText in step with ShortCut.
    item->SetShortCut(action.ShortCut());
    item->SecondaryShortCuts = action.SecondaryShortCuts();
    item->Tag = action.Tag();
    // A Tag of -1 or one past the table leaves Category empty; testing the sign before the cast
    // keeps a negative Tag from wrapping to a huge index.
    if (item->Tag >= 0 && static_cast<size_t>(item->Tag) < ACategories.size())
      item->Category = ACategories[static_cast<size_t>(item->Tag)];
    Add(std::move(item));
  }
}

int TQdActList::IndexOfShortCut(TShortCut AShortCut) const {
  // Rows without a key hold scNone, so a search for it would match the first of them.
  if (AShortCut == scNone) return -1;
  for (int i = 0; i < Count(); ++i) {
    const TQdActItem& item = GetItem(i);
    const TShortCutList& more = item.SecondaryShortCuts;
    // Rows are searched in list order, so a secondary key on an earlier row wins over a primary
    // key on a later one.
    if (item.ShortCut == AShortCut || std::find(more.begin(), more.end(), AShortCut) != more.end()) return i;
  }
  return -1;
}

int TQdActList::IndexOfName(StringView AName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(GetItem(i).Name, AName)) return i;
  return -1;
}

int TQdActList::GetMaxCategoryWidth(TCanvas& ACanvas) const {
  int width = 0;
  for (int i = 0; i < Count(); ++i) width = std::max(width, ACanvas.TextWidth(GetItem(i).Category));
  return width;
}

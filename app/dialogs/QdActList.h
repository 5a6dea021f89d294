#pragma once
// The shortcut dialog's working copy of the main window's actions: one row per action
// with its caption, menu category, primary and secondary shortcuts and Tag.
#include <span>

#include "platform/base/ObjectList.h"
#include "platform/base/String.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ShortCut.h"

class TCanvas;

// The index of the action named name (ASCII case ignored); -1 when none.
int IndexOfActionByName(const TActionList& AActions, StringView AName);

class TQdActItem {
 public:
  String Name;
  // The caption without its accelerator group ("(&X)").
  String Caption;
  String Category;
  TShortCut ShortCut = scNone;
  // ShortCut as menus show it ("Ctrl+Q"); empty for none.
  String ShortCutText;
  TShortCutList SecondaryShortCuts;
  // The action's menu category; -1: its key cannot be configured.
  int Tag = 0;

  // Stores the value and its text.
  void SetShortCut(TShortCut AValue);
};

class TQdActList : public TObjectList<TQdActItem> {
 public:
  TQdActItem& GetItem(int AIndex) const { return *Items(AIndex); }

  // A row per action, in list order. ACategories holds the category text of each Tag
  // (ACategories[Tag]); a Tag outside it gets an empty category.
  void LoadFromActionList(const TActionList& AActions, std::span<const String> ACategories);
  // The first row whose primary or one of whose secondary shortcuts is AShortCut; -1
  // when none (also for 0).
  int IndexOfShortCut(TShortCut AShortCut) const;
  // By name, ASCII case ignored; -1 when none.
  int IndexOfName(StringView AName) const;
  // The widest Category in the canvas's font; 0 for an empty list.
  int GetMaxCategoryWidth(TCanvas& ACanvas) const;
};

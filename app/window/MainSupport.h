#pragma once
// Small helpers the main window's source files share: content-kind tests, the texts of
// its error boxes, and brackets that undo a state when a step fails.
#include "app/formats/KPLibText.h"
#include "app/formats/LangTable.h"
#include "platform/base/String.h"
#include "platform/ui/Screen.h"

// The text of the exception being handled (call inside a catch block).
String CurrentErrorText();

// Shows the hourglass over all windows while it lives.
class THourGlass {
 public:
  THourGlass() : FSaved(Screen().Cursor()) { Screen().SetCursor(crHourGlass); }
  ~THourGlass() { Screen().SetCursor(FSaved); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;

 private:
  TCursor FSaved;
};

// Runs EndUpdate of a view when it goes, also after an error.
template <class T>
class TUpdateBracket {
 public:
  explicit TUpdateBracket(T& view) : FView(view) { FView.BeginUpdate(); }
  ~TUpdateBracket() { FView.EndUpdate(); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

 private:
  T& FView;
};

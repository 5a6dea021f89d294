#pragma once
// The shortcut-key dialog of Tool > Shortcut key: the configurable actions in a grid
// (category, caption), the selected action's key, and a box in which a new key is
// pressed. Each change goes to the main window's action at once; the key file is
// written when the dialog closes.
#include <memory>
#include <optional>
#include <vector>

#include "app/dialogs/QdActList.h"
#include "app/formats/SettingsTable.h"
#include "platform/ui/Forms.h"

class TActionList;
class TButton;
class TLabel;
class TQdEdit;
class TQdGrid;
class TQdHotKey;

class TConfigShortcutForm : public TForm {
 public:
  // AActions: the main window's actions, changed at once. ACategories: the category text
  // of each Tag (see TQdActList::LoadFromActionList). AKeyFileName: the shortcut-key file
  // written on closing.
  TConfigShortcutForm(TComponent* AOwner, TActionList& AActions, std::vector<String> ACategories,
                      String AKeyFileName);
  ~TConfigShortcutForm() override;

  TLabel* Label001 = nullptr;
  TQdGrid* Grid001 = nullptr;
  TLabel* Label002 = nullptr;
  TQdEdit* Edit001 = nullptr;    // the selected row's key
  TButton* Button001 = nullptr;  // delete
  TLabel* Label003 = nullptr;
  TQdHotKey* HotKey001 = nullptr;  // the new key
  TButton* Button002 = nullptr;    // assign
  TButton* Button003 = nullptr;    // close

  const TQdActList& ActList() const { return *FActList; }

  // Drops the rows that cannot be configured and names the sub-actions after their
  // parent ("zoom: zoom in").
  void MakeActionCaptions();
  // Removes the selected row's key after confirmation.
  void DeleteShortCut();
  // Gives the pressed key to the selected row (after confirmation when it has one).
  void AssignShortCut();

 private:
  void FormShow();
  void FormClose();
  void LayoutControls();
  void Grid001Click();
  void Grid001ColWidthsChanged();
  void Grid001DrawCell(int ACol, int64_t ARow, const TRect& ARect);
  void Button002Click();
  void HotKey001Change();
  int SelectedRow() const;
  // Sets the named action of the main window's list, when there is one.
  void SetActionShortCut(const String& AName, TShortCut AValue);

  TActionList& FActions;
  std::vector<String> FCategories;
  String FKeyFileName;
  std::unique_ptr<TQdActList> FActList;
  int FCellMargin = 4;
  int FTextOffsetY = 0;
  // Where the dialog showed when it could not read the settings file: its place is
  // written only when moved from there.
  std::optional<TFormPlace> FShownUnread;
};

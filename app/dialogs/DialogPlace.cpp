/*
 * Centres a dialog on its owner, lets the settings routine override that place, keeps the dialog
 * on the work area, and reports the shown place when settings were unread.
 */
#include "app/dialogs/DialogPlace.h"

#include "platform/ui/Forms.h"

std::optional<TFormPlace> PlaceDialog(TCustomForm& dialog, bool (*load)(int& left, int& top)) {
  if (auto* owner = dynamic_cast<TControl*>(dialog.Owner()); owner && owner->Width() > 0)
    dialog.CentreWithinWorkArea(*owner);
  int left = dialog.Left(), top = dialog.Top();
  const bool read = load(left, top);
  dialog.MoveWithinWorkArea(left, top);
  if (read) return std::nullopt;
  return TFormPlace{dialog.Left(), dialog.Top()};
}

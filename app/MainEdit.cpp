// The main window's Edit menu, its jump and find bars, and the hex and text views'
// events: the position field, the context menus and the text view's links.
#include "app/Main.h"

#include "app/MainSupport.h"
#include "app/QdFileList.h"

void TMainForm::Edit1Click() {}
void TMainForm::ActEditCopyContentExecute() {}
void TMainForm::ActEditCopyFileInfoExecute() {}
void TMainForm::ActEditDeleteClipboardExecute() {}
void TMainForm::ActEditSelectAllExecute() {}
void TMainForm::ActEditJumpToTopExecute() {}
void TMainForm::ActEditJumpToEndExecute() {}
void TMainForm::ActEditToggleShowJumpPanelExecute() {}
void TMainForm::ActButtonJumpToExecute() {}
void TMainForm::ActButtonCloseJumpPanelExecute() {}
void TMainForm::ActEditToggleShowFindPanelExecute() {}
void TMainForm::ActButtonFindNextExecute() {}
void TMainForm::ActButtonCloseFindPanelExecute() {}
void TMainForm::SpinEdit201Change() {}
void TMainForm::SpinEdit201KeyDown(WORD&, TShiftState) {}
void TMainForm::HistoryEdit201KeyDown(WORD&, TShiftState) {}
void TMainForm::BinaryView201CaretMoved() {}
void TMainForm::TextView201CaretMoved() {}
void TMainForm::BinaryView201ContextPopup(TPoint, bool&) {}
void TMainForm::TextView201ContextPopup(TPoint, bool&) {}
void TMainForm::TextView201MouseDown(TMouseButton, TShiftState, int, int) {}
void TMainForm::TextView201MouseMove(TShiftState, int, int) {}
void TMainForm::TextView201MouseLeave() {}

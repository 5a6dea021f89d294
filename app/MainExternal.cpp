// Handing the current file to other programs: its associated program, the external
// program set for its kind, the properties dialog.
#include "app/Main.h"

void TMainForm::BindExternalCommands() {}

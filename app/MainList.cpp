// The list panel: its grid, its commands and the worker that fills its icons and
// thumbnails.
#include "app/Main.h"

void TMainForm::BindListPanel() {}

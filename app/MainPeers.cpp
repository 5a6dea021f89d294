// Program windows working together: switching, merging their tabs, quitting them all.
#include "app/Main.h"

void TMainForm::BindPeerCommands() {}

bool TMainForm::PeerWndProc(TMessage&) { return false; }

#pragma once
// Drawing states of the program's own buttons.

// bsExclusive: held down by the program (a check or grouped button that is down, or a
// press on a button that stays down).
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

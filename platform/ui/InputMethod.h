#pragma once
// The input method editor of a window.
#include <windows.h>

// Keys typed into the window reach it as they are, never through a composition: the
// window gets no input context. A window made anew needs this again.
void DisableInputMethod(HWND window);

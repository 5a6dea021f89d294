/*
 * Associates a null input context with the window, so no IME composition happens.
 */
#include "platform/ui/InputMethod.h"

#include <imm.h>

void DisableInputMethod(HWND window) { ImmAssociateContext(window, nullptr); }

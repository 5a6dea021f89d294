/*
 * Turns the exception being handled into text through the application's formatter.
 */
#include "app/window/MainSupport.h"

#include <windows.h>

#include "app/formats/LangTable.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"

String CurrentErrorText() { return TApplication::ExceptionMessage(std::current_exception()); }


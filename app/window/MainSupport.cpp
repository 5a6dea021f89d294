#include "app/window/MainSupport.h"

#include <windows.h>

#include "app/formats/LangTable.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"

String CurrentErrorText() { return TApplication::ExceptionMessage(std::current_exception()); }

String ItemMessage(const String& pattern, const char16_t* key, const String& path, const String* reason) {
  const String builtin = LangDefault(kLangMsg, key);
  if (!reason) return LangFormat(pattern, builtin, {path});
  return LangFormat(pattern + u" (%s)", builtin + u" (%s)", {path, *reason});
}


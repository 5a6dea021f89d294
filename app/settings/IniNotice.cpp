#include "app/settings/IniNotice.h"

#include <windows.h>

#include "app/common/KPLib.h"
#include "app/formats/LangTable.h"
#include "app/settings/IniStore.h"
#include "app/settings/Lang.h"
#include "platform/base/Win32Str.h"

namespace {

// The system's words for the error, or its code where the system has none.
String Reason(uint32_t error) {
  const String text = SysErrorMessage(error);
  if (!text.empty()) return text;
  const String builtin = LangDefault(kLangMsg, u"MsgErrorShowErrorCode");
  return LangFormat(MsgErrorShowErrorCode.empty() ? builtin : MsgErrorShowErrorCode, builtin,
                    {static_cast<int>(error)});
}

// The box must name the file, also before the language file is applied or where it
// gives the pattern no words.
String FileMessage(const String& pattern, const char16_t* key, const String& path, uint32_t error) {
  const String reason = Reason(error);
  return ItemMessage(pattern.empty() ? LangDefault(kLangMsg, key) : pattern, key, path, &reason);
}

}  // namespace

void TellUnreadIniFiles(TComponent* owner) {
  String text;
  for (const TUnreadIniFile& file : TakeUntoldUnreadIniFiles()) {
    if (!text.empty()) text += u"\r\n";
    text += FileMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", file.Path, file.Error);
  }
  if (!text.empty()) ShowMessageBox(text, mtError, mbOK, owner);
}

bool SaveIniFile(const String& path, const std::function<void(TIniFile&)>& change) {
  const TIniSaveResult result = UpdateIniFile(path, change);
  // A save left out because the file was unread at the start is told too: the user
  // must know the changes of this run are not kept.
  if (result.Kind != TIniSaveResult::Saved)
    ShowMessageBox(FileMessage(MsgErrorCannotProcessItem, u"MsgErrorCannotProcessItem", path, result.Error), mtError,
                   mbOK);
  return static_cast<bool>(result);
}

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
  return LangFormat(MsgErrorShowErrorCode, LangDefault(kLangMsg, u"MsgErrorShowErrorCode"),
                    {static_cast<int>(error)});
}

}  // namespace

void TellUnreadIniFiles(TComponent* owner) {
  String text;
  for (const TUnreadIniFile& file : TakeUntoldUnreadIniFiles()) {
    const String reason = Reason(file.Error);
    if (!text.empty()) text += u"\r\n";
    text += ItemMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", file.Path, &reason);
  }
  if (!text.empty()) ShowMessageBox(text, mtError, mbOK, owner);
}

bool SaveIniFile(const String& path, const std::function<void(TIniFile&)>& change) {
  const TIniSaveResult result = UpdateIniFile(path, change);
  if (result.Kind == TIniSaveResult::Failed) {
    const String reason = Reason(result.Error);
    ShowMessageBox(ItemMessage(MsgErrorCannotProcessItem, u"MsgErrorCannotProcessItem", path, &reason), mtError,
                   mbOK);
  }
  return static_cast<bool>(result);
}

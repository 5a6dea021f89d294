// Handing the current file to other programs: its associated program, the external
// program set for its kind, the properties dialog.
#include <windows.h>

#include <shellapi.h>

#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "QdUnits/views/QdTextView.h"
#include "app/formats/EditorParams.h"
#include "app/formats/LangTable.h"
#include "app/settings/Ini.h"
#include "app/settings/Lang.h"
#include "app/window/Main.h"
#include "app/window/MainSupport.h"
#include "app/window/QdFileList.h"
#include "app/window/QdProcessList.h"
#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Actions.h"

namespace {

// The shell's instance result: 32 or less is an error code, raised as its text.
void CheckShellResult(INT_PTR result) {
  if (result <= 32)
    throw Exception(LangFormat(MsgErrorShowErrorCode, LangDefault(kLangMsg, u"MsgErrorShowErrorCode"),
                               {static_cast<int>(result)}));
}

// Call inside a catch block.
void ReportExternalError(TMainForm& form, const String& fileName) {
  const String reason = CurrentErrorText();
  ShowMessageBox(ItemMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", fileName, &reason), mtError, mbOK,
                 &form);
}

// A new process through the shell, not hidden and without waiting.
void Launch(const TMainForm& form, const String& verb, const String& file, const String& params) {
  DWORD processId = 0;
  HINSTANCE instApp = nullptr;
  if (form.ShellLaunch)
    form.ShellLaunch(verb, file, params, false, 0, processId, instApp);
  else
    ShellExecuteWait(verb, file, params, false, 0, processId, instApp);
  CheckShellResult(reinterpret_cast<INT_PTR>(instApp));
}

}  // namespace

void TMainForm::BindExternalCommands() {
  // The list panel's context menu fires the same actions through its items of these names.
  Action(u"ActFileOpenFileWithAssociatedProgram").OnExecute = [this](TAction& action) {
    ActFileOpenFileWithAssociatedProgramExecute(
        SameText(action.ActionComponentName(), u"OpenFileWithAssociatedProgram2"));
  };
  Action(u"ActFileOpenFileWithExternalProgram").OnExecute = [this](TAction&) {
    ActFileOpenFileWithExternalProgramExecute();
  };
  Action(u"ActPopOpenFileWithExternalProgram").OnExecute = [this](TAction&) {
    ActPopOpenFileWithExternalProgramExecute();
  };
  Action(u"ActFileShowFileProperty").OnExecute = [this](TAction& action) {
    ActFileShowFilePropertyExecute(SameText(action.ActionComponentName(), u"ShowFileProperty2"));
  };
}

String TMainForm::MakeEditorParams(const String& fileName, const String& option, int fileType) const {
  TQdEditorCaret caret;
  // The caret belongs to the file on screen; another file (a row of the list) has none.
  const TQdFileList* list = ListWithFile();
  if (IsTextKind(fileType) && list && GetVisibleView() == TextView201 &&
      SameFileName(list->Items(list->FItemIndex)->FFileName, fileName)) {
    const TQdCoord charCoord = TextView201->CharCoord();
    caret.Src = TextView201->CharCoordToSrcCoord(charCoord);
    caret.Column = TextView201->CharCoordToSrcColumnLineCoord(charCoord);
  }
  return ::MakeEditorParams(option, fileName, fileType, caret);
}

void TMainForm::RunEditor(const String& path, const String& params, const String& fileName, bool openByDrop) {
  if (path.empty()) return;
  TQdProcessList windows;
  RefreshProcessList(windows);
  const int index = windows.IndexOfFileName(path);
  if (index >= 0 && openByDrop) {
    PostDropFiles(fileName, windows[index]->Handle);
    return;
  }
  Launch(*this, String(), path, params);
}

String TMainForm::ExternalTargetName(bool fromListPopup) const {
  const TQdFileList* list = ListWithFile();
  if (!list) return String();
  const int64_t row = fromListPopup ? Grid101->Row() : list->FItemIndex;
  if (row < 0 || row >= list->Count()) return String();
  return list->Items(static_cast<int>(row))->FFileName;
}

void TMainForm::ActFileOpenFileWithAssociatedProgramExecute(bool fromListPopup) {
  const String name = ExternalTargetName(fromListPopup);
  if (name.empty()) return;
  try {
    CheckShellResult(
        reinterpret_cast<INT_PTR>(ShellExecuteW(Handle(), nullptr, W(name), nullptr, nullptr, SW_SHOWNORMAL)));
  } catch (...) {
    ReportExternalError(*this, name);
  }
}

void TMainForm::ActFileOpenFileWithExternalProgramExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  const TQdFileItem& item = *list->Items(list->FItemIndex);
  const String name = item.FFileName;
  const int kind = item.FFileType;
  try {
    TQdEditorParams editor;
    GetEditorParams(kind, editor);
    const String params = MakeEditorParams(name, editor.Option, kind);
    if (kind != 0) {
      SaveViewInfo(list);
      RunEditor(editor.Path, params, name, editor.OpenByDrop);
      return;
    }
    // The hex view keeps its file open; the program may want to write it.
    bool started = false;
    String failure;
    {
      TUpdateBracket<TQdBinaryView> bracket(*BinaryView201);
      SaveViewInfo(list);
      BinaryView201->Clear();
      try {
        RunEditor(editor.Path, params, name, editor.OpenByDrop);
        started = true;
        WaitWithMessages(100);
      } catch (...) {
        failure = CurrentErrorText();
      }
      // The wait let other commands run: the file comes back only where it still is the
      // one on screen.
      if (ListWithFile() == list && SameFileName(list->Items(list->FItemIndex)->FFileName, name) &&
          GetVisibleView() == BinaryView201)
        LoadBinary(*list, BinaryView201->CharacterSet());
    }
    if (!started) throw Exception(failure);
  } catch (...) {
    ReportExternalError(*this, name);
  }
}

void TMainForm::ActPopOpenFileWithExternalProgramExecute() {
  const String name = ExternalTargetName(true);
  if (name.empty()) return;
  try {
    int kind;
    {
      TQdCachedFileStream stream(name, fmOpenRead | fmShareDenyNone, 16384);
      kind = DetectFileType(stream);
    }
    TQdEditorParams editor;
    GetEditorParams(kind, editor);
    // Always a new instance, also for an empty path: the shell's answer is shown.
    Launch(*this, String(), editor.Path, MakeEditorParams(name, editor.Option, kind));
  } catch (...) {
    ReportExternalError(*this, name);
  }
}

void TMainForm::ActFileShowFilePropertyExecute(bool fromListPopup) {
  const String name = ExternalTargetName(fromListPopup);
  if (name.empty()) return;
  try {
    Launch(*this, u"properties", name, String());
  } catch (...) {
    ReportExternalError(*this, name);
  }
}

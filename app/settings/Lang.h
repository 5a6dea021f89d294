#pragma once
// The language files: the language folder beside the executable, the current language
// file, the texts every window shares and the language menu. GUI thread only.
#include <functional>
#include <vector>

#include "platform/base/String.h"

class TComponent;
class TIniFile;
class TMenuItem;

// The language folder with a trailing "\" (the executable's folder when "Lang" cannot be
// made), the current language file and the language files the menu lists (full paths,
// sorted without regard to case, no duplicates).
extern String LangDir;
extern String LangFileName;
extern std::vector<String> LangFileList;

// The shared texts, named after their keys; empty until the first ApplyLangToMainForm.
// Texts that take arguments are patterns: format them with LangFormat and the built-in
// text (LangDefault in app/formats/LangTable.h) so that a crafted file cannot break a message.
extern String NewTabCaption;
extern String CategoryCaptionPopup;
extern String ButtonCaptionOK;
extern String ButtonCaptionCancel;
extern String ButtonCaptionClose;
extern String ButtonCaptionSelect;
extern String ButtonCaptionRestoreDefaultColors;
extern String MsgDialogCaption;
extern String MsgErrorItemNotFound;
extern String MsgErrorShowErrorCode;
extern String MsgErrorCannotOpenItem;
extern String MsgErrorCannotProcessItem;
extern String MsgErrorCannotMergeWindow;
extern String MsgErrorCannotGetThumbnail;
extern String MsgConfirmOKCancel;
extern String MsgConfirmOverwriteItem;
extern String MsgConfirmDeleteItem;
extern String MsgWarnSameItemExists;
extern String MsgWarnExit;
extern String AllFilesFilter;
extern String ExeFilesFilter;

// Sets LangDir (making the folder) and LangFileName. owner owns the error box shown when
// the folder cannot be made.
void InitLanguage(TComponent* owner);
// "Language" "LangFileName" of the settings file, or the built-in file in LangDir.
String GetLangFileNameFromIni();
// The built-in file in LangDir becomes fileName, written when missing.
void UseDefaultLangFile(String& fileName);
// Writes the built-in language file, unless a file of that name exists already.
void MakeDefaultLangFile(const String& fileName);
// Reads the language file for an apply routine of any window. When it is gone the
// built-in file becomes fileName (written when missing): pass LangFileName itself. One
// that cannot be read gives the built-in texts this time and is noted to be told.
TIniFile OpenLangFile(String& fileName);
// Application title, the shared texts, and assign(key, text) for the eight menu captions
// ("File1.Caption", ...) and the action captions ("ActFileOpenFile.Caption", ...), in
// file order. A missing fileName falls back to the built-in file (fileName changes).
void ApplyLangToMainForm(String& fileName,
                         const std::function<void(const String& key, const String& text)>& assign);
// Rebuilds parent's sub-items: one per "*.lang" file of LangDir, Tag = its index in
// LangFileList, checked when it is LangFileName.
void MakeLanguageMenu(TMenuItem& parent, const std::function<void(TMenuItem& sender)>& onClick);

// The same with another folder (with its trailing "\") standing for the executable's and
// another settings file, so that tests work in a folder of their own.
void InitLanguageIn(const String& exeDir, const String& iniFileName, TComponent* owner);
String GetLangFileNameFromIni(const String& iniFileName);

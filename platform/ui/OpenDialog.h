#pragma once
// The system's classic open dialog (explorer style) with the file name, folder, filter
// and options of the last run, and the files of a multiple selection.
#include <windows.h>

#include <vector>

#include "platform/base/String.h"

enum TOpenOption : unsigned {
  ofReadOnly = 1u << 0,
  ofOverwritePrompt = 1u << 1,
  ofHideReadOnly = 1u << 2,
  ofNoChangeDir = 1u << 3,
  ofAllowMultiSelect = 1u << 4,
  ofPathMustExist = 1u << 5,
  ofFileMustExist = 1u << 6,
  ofNoDereferenceLinks = 1u << 7,
  ofEnableSizing = 1u << 8,
  ofDontAddToRecent = 1u << 9,
};
using TOpenOptions = unsigned;

class TOpenDialog {
 public:
  // The chosen file (the first one of a multiple selection); before Execute the name
  // shown in the name box.
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& value) { FFileName = value; }
  const String& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& value) { FInitialDir = value; }
  // "Text|*.txt|Images|*.png;*.jpg": description and patterns, in pairs.
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& value) { FFilter = value; }
  // 1-based index of the chosen filter pair.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int value) { FFilterIndex = value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& value) { FTitle = value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions value) { FOptions = value; }

  // Full paths of the chosen files (one for a single selection).
  const std::vector<String>& Files() const { return FFiles; }

  // Shows the dialog modally over owner; True when the user chose files.
  bool Execute(HWND owner = nullptr);

  // The filter in the system's form: pairs separated by NULs, ending with two NULs.
  static String FilterToSystem(const String& filter);
  // The buffer the dialog filled: one full path, or the folder then names, NUL-separated.
  static std::vector<String> SplitSelection(const wchar_t* buffer);
  // OPENFILENAMEW flags of the options (OFN_EXPLORER always).
  static DWORD OptionFlags(TOpenOptions options);

 private:
  String FFileName;
  String FInitialDir;
  String FFilter;
  String FTitle;
  int FFilterIndex = 1;
  TOpenOptions FOptions = ofHideReadOnly | ofEnableSizing;
  std::vector<String> FFiles;
};

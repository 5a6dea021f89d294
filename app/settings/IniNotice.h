#pragma once
// What the user is told about the settings, shortcut-key and language files: a file
// this run could not read, once, and every save that failed, as error boxes with the
// file's name and the reason. GUI thread only.
#include <functional>

#include "platform/base/IniFile.h"
#include "platform/base/String.h"

class TComponent;

// One box naming each file that could not be read and was not told yet; nothing when
// there is none. Call it once the language file is applied.
void TellUnreadIniFiles(TComponent* owner = nullptr);

// UpdateIniFile, and a box whenever the file was not written (also when it was left
// alone because this run could not read it). True when the file was written.
bool SaveIniFile(const String& path, const std::function<void(TIniFile&)>& change);

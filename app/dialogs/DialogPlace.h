#pragma once
// Where a modal dialog of the program opens, and what its close may write of that.
#include <optional>

#include "app/formats/SettingsTable.h"

class TCustomForm;

// Centres the dialog on its owner's window until load (the dialog's settings routine,
// given the centred place) gives a stored one; on the work area either way. Returns the
// place shown when load could not read the settings file: the close then writes a place
// only when the dialog was moved from there.
std::optional<TFormPlace> PlaceDialog(TCustomForm& dialog, bool (*load)(int& left, int& top));

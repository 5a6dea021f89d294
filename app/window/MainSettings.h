#pragma once
// The main window and its controls bound to the settings file: what the window shows is
// read from the file at start and written back when it closes.
class TMainForm;

// Reads the file into the window and its controls; keys the file lacks keep the window's
// current values or take the table's defaults.
void LoadSettings(TMainForm& form);
// Writes the language file name and every window setting, keeping the file's other keys.
// In full screen the window's bounds, state and panels are those from before it.
void SaveSettings(TMainForm& form);

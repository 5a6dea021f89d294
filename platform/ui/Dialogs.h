#pragma once
// The system's colour and font dialogs.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Component.h"

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner);

  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  // Lines "ColorA=BBGGRR" to "ColorP=BBGGRR" for the 16 custom colours: six hex digits
  // of the colour value (blue-green-red); missing ones are white.
  const std::vector<String>& CustomColors() const { return FCustomColors; }
  void SetCustomColors(std::vector<String> value) { FCustomColors = std::move(value); }
  // Opens with the custom-colour part shown.
  bool FullOpen() const { return FFullOpen; }
  void SetFullOpen(bool value) { FFullOpen = value; }

  // Modal; true when the user confirmed (Color and CustomColors then hold the choice).
  bool Execute(HWND Owner);

 private:
  TColor FColor = clBlack;
  std::vector<String> FCustomColors;
  bool FFullOpen = true;
};

class TFontDialog : public TComponent {
 public:
  explicit TFontDialog(TComponent* AOwner);

  // The dialog starts with it and returns the choice in it (name, size, style, colour).
  TFont& Font() { return *FFont; }
  bool FixedPitchOnly() const { return FFixedPitchOnly; }
  void SetFixedPitchOnly(bool value) { FFixedPitchOnly = value; }

  bool Execute(HWND Owner);

 private:
  std::unique_ptr<TFont> FFont;
  bool FFixedPitchOnly = false;
};

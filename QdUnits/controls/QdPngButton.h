#pragma once
// The flat tool button of the program's windows: PNG glyphs that keep their alpha for the
// normal, pressed and hot states and a dimmed one made for the disabled state; it can
// stay down, work in a group of which one button is down, follow an action and drop a
// popup menu down under itself.
#include <windows.h>

#include <memory>

#include "platform/ui/Actions.h"
#include "platform/graphics/PngImage.h"
#include "QdUnits/controls/QdHotTrackButton.h"
#include "QdUnits/controls/QdPngButtonLayout.h"

class TPopupMenu;

// ATarget becomes a copy of ASource with every alpha value halved; a grey or truecolour
// source gets an opaque alpha channel first. Palette images are copied unchanged.
void MakeDisabledGlyph(const TPngImage& ASource, TPngImage& ATarget);

class TQdPngButton : public TQdHotTrackButton {
 public:
  explicit TQdPngButton(TComponent* AOwner);
  ~TQdPngButton() override;

  // A grouped button that is down may be raised by clicking it again.
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value);
  TQdPngButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TQdPngButtonStyle value);
  void SetDown(bool value);
  TQdDownOffsetStyle DownOffsetStyle() const { return FDownOffsetStyle; }
  void SetDownOffsetStyle(TQdDownOffsetStyle value);
  // Dropped down on a left press. Not owned: the button forgets it when it is freed.
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* value);
  // The glyphs are copied in, without their gamma chunk.
  const TPngImage& GlyphUp() const { return *FGlyphUp; }
  void SetGlyphUp(const TPngImage& value);
  const TPngImage& GlyphDown() const { return *FGlyphDown; }
  void SetGlyphDown(const TPngImage& value);
  const TPngImage& GlyphHot() const { return *FGlyphHot; }
  void SetGlyphHot(const TPngImage& value);
  // Member of the group of grouped buttons with the same parent.
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);

  // The button takes the action's caption, hint, enabled and visible state and shows its
  // checked state as Down; a click executes it (unless OnClick is set).
  TAction* Action() const { return FActionLink.Action(); }
  void SetAction(TAction* value);

  void WndProc(TMessage& Message) override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void TextChanged() override { Invalidate(); }
  void ButtonPressed(TControl* Sender) override;

 private:
  // The action's values as the button last took them: a property follows the action
  // only while the button still shows the action's value (a caption emptied on purpose
  // stays empty).
  struct TActionValues {
    String Caption;
    String Hint;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
  };

  void ActionChanged(TAction& action);
  void UpdateExclusive();
  TPoint GetDropDownPoint() const;
  bool DoDropDown(TPoint P);
  void DropPendingClick();
  TQdButtonLayout CalcButtonLayout(const TPngImage& glyph, bool pressed);
  void DrawThemedButton(const TPngImage& glyph, const TQdButtonLayout& layout, bool pressed);
  void DrawClassicButton(const TPngImage& glyph, const TQdButtonLayout& layout, bool pressed);
  void DrawContent(const TPngImage& glyph, const TQdButtonLayout& layout);
  void DrawDropDownArrow(const TRect& arrow);

  bool FAllowAllUp = false;
  TQdPngButtonStyle FButtonStyle = pbsFlat;
  TQdDownOffsetStyle FDownOffsetStyle = dosRight;
  TPopupMenu* FDropDownMenu = nullptr;
  std::unique_ptr<TPngImage> FGlyphDisabled;
  std::unique_ptr<TPngImage> FGlyphDown;
  std::unique_ptr<TPngImage> FGlyphHot;
  std::unique_ptr<TPngImage> FGlyphUp;
  bool FGrouped = false;
  TButtonLayout FLayout = blGlyphLeft;
  bool FMenuTracking = false;
  int FSpacing = 4;
  TActionLink FActionLink;
  TActionValues FActionValues;
};

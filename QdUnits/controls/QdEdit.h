#pragma once
// The single-line edit of the windows: one line of text inside a taller box that the
// control paints itself, so that the line can sit at the top, the bottom or the middle;
// without the standard border a flat or a rounded frame.
#include <windows.h>

#include <memory>

#include "platform/ui/Alignment.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Edit.h"

enum TQdFlatStyle { qfsFlatNone, qfsFlatNormal, qfsFlatRounded };

class TQdCustomEdit : public TCustomEdit {
 public:
  explicit TQdCustomEdit(TComponent* AOwner);
  ~TQdCustomEdit() override;

  // Without a popup menu a right click shows nothing, or with this set the edit's own
  // menu.
  bool DefaultContextMenuEnabled() const { return FDefaultContextMenuEnabled; }
  void SetDefaultContextMenuEnabled(bool value) { FDefaultContextMenuEnabled = value; }
  TColor FlatBorderColor() const { return FFlatBorderColor; }
  void SetFlatBorderColor(TColor value);
  // The frame drawn while BorderStyle is bsNone.
  TQdFlatStyle FlatStyle() const { return FFlatStyle; }
  void SetFlatStyle(TQdFlatStyle value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment value);
  int CornerRadius() const { return FCornerRadius; }
  void SetCornerRadius(int value);
  TCanvas& Canvas() { return *FCanvas; }

  void WndProc(TMessage& Message) override;

 protected:
  // Computes the four strips around the text line from the window rectangle the frame
  // calculation proposes (ARect, already without a standard border) and shrinks ARect
  // to the line.
  virtual void CalcNonClientRects(TRect& ARect);
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void FontChanged() override;
  // The height of a line of text in the edit's font.
  int TextLineHeight() const;

  TRect FTopRect;
  TRect FBottomRect;
  TRect FLeftRect;
  TRect FRightRect;

 private:
  void RecalcFrame();
  void PaintNonClient();
  // Frame width the font's growth keeps around the text.
  int FrameWidth() const;

  std::unique_ptr<TControlCanvas> FCanvas;
  int FCornerRadius = 2;
  bool FDefaultContextMenuEnabled = false;
  TColor FFlatBorderColor = clBtnShadow;
  TQdFlatStyle FFlatStyle = qfsFlatNone;
  TVerticalAlignment FVerticalAlignment = taVerticalCenter;
};

class TQdEdit : public TQdCustomEdit {
 public:
  using TQdCustomEdit::TQdCustomEdit;
};

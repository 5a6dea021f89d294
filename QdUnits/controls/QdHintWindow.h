#pragma once
// The application's hint window: a gradient background with a one-pixel two-colour frame
// and word-wrapped text, and the setter that installs it and holds the colours and font
// of the application's hints.
#include <windows.h>

#include <memory>

#include "platform/ui/Component.h"
#include "platform/ui/Hints.h"

class TQdHintWindowSetter : public TComponent {
 public:
  // Becomes the current setter and makes the application's hint window a TQdHintWindow.
  explicit TQdHintWindowSetter(TComponent* AOwner);
  ~TQdHintWindowSetter() override;

  // The setter created last, while it exists; null when it is gone.
  static TQdHintWindowSetter* Current();

  // The values take effect at the next painting of a hint.
  TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TGradientDirection value) { FGradientDirection = value; }
  TColor BorderTopColor() const { return FBorderTopColor; }
  void SetBorderTopColor(TColor value) { FBorderTopColor = value; }
  TColor BorderBottomColor() const { return FBorderBottomColor; }
  void SetBorderBottomColor(TColor value) { FBorderBottomColor = value; }
  TColor BackgroundStartColor() const { return FBackgroundStartColor; }
  void SetBackgroundStartColor(TColor value) { FBackgroundStartColor = value; }
  TColor BackgroundEndColor() const { return FBackgroundEndColor; }
  void SetBackgroundEndColor(TColor value) { FBackgroundEndColor = value; }
  TFont& Font() { return *FFont; }
  const TFont& Font() const { return *FFont; }
  void SetFont(const TFont& value);

  // The colours that suit the desktop's look (classic, early or later visual styles).
  void AdjustDefaultColors();

 private:
  TGradientDirection FGradientDirection = gdVertical;
  TColor FBorderTopColor = clBlack;
  TColor FBorderBottomColor = clBlack;
  TColor FBackgroundStartColor = clInfoBk;
  TColor FBackgroundEndColor = clInfoBk;
  std::unique_ptr<TFont> FFont;
};

class TQdHintWindow : public THintWindow {
 public:
  explicit TQdHintWindow(TComponent* AOwner);

  // Used by a hint window that is not the application's (an application hint paints
  // with the current setter's values).
  TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TGradientDirection value);
  TColor BorderTopColor() const { return FBorderTopColor; }
  void SetBorderTopColor(TColor value);
  TColor BorderBottomColor() const { return FBorderBottomColor; }
  void SetBorderBottomColor(TColor value);
  TColor BackgroundStartColor() const { return FBackgroundStartColor; }
  void SetBackgroundStartColor(TColor value);
  TColor BackgroundEndColor() const { return FBackgroundEndColor; }
  void SetBackgroundEndColor(TColor value);
  bool IsApplicationHint() const { return FIsApplicationHint; }

  // Sized for the font the hint paints with.
  TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  // The window has no frame outside its client area.
  void NCPaint(HDC dc) override {}

 private:
  template <class T>
  void Change(T& field, T value);
  // The current setter for an application hint; null: the window's own values.
  const TQdHintWindowSetter* Setter() const;

  TGradientDirection FGradientDirection = gdVertical;
  TColor FBorderTopColor = clBlack;
  TColor FBorderBottomColor = clBlack;
  TColor FBackgroundStartColor = clInfoBk;
  TColor FBackgroundEndColor = clInfoBk;
  bool FIsApplicationHint = false;
};

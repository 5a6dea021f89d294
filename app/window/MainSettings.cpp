/*
 * Moves the main window's settings between its controls and one TMainSettings record. Gather reads
 * the window, its panels, tab strip, thumbnailer, grid and hex, text and image views into the
 * record. Apply hands a record back through each control's setters. LoadSettings gathers, lets
 * LoadMainSettings fill the record from the file, then applies it. SaveSettings gathers, swaps in
 * the pre-full-screen bounds, state and panel flags when needed, and passes the record to
 * SaveMainSettings. Font and colour keys shared by the hex and text views are read from the hex
 * view alone and written to both.
 */
#include "app/window/MainSettings.h"

#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdSpacer.h"
#include "QdUnits/controls/QdSplitter.h"
#include "QdUnits/controls/QdTabSet.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdTextView.h"
#include "app/common/KPLib.h"
#include "app/settings/Ini.h"
#include "app/settings/Lang.h"
#include "app/window/Main.h"

namespace {

// The window and its controls as the table's plain values.
TMainSettings Gather(TMainForm& form) {
  // Both LoadSettings and SaveSettings start from this record, so loading begins from the window's
  // present values and saving writes them.
  TMainSettings v;
  // The language file name comes from the shared variable, not from the form.
  v.LangFileName = LangFileName;
  v.Left = form.Left();
  v.Top = form.Top();
  v.Width = form.Width();
  v.Height = form.Height();
  // Saved as is here; SaveSettings turns a minimised state into normal afterwards.
  v.WindowState = form.WindowState();
  v.ListPanelVisible = form.ListPanel->Visible();
  v.ListPanelWidth = form.ListPanel->Width();
  v.InfoPanelVisible = form.InfoPanel->Visible();
  v.Panel301Width = form.Panel301->Width();
  v.Panel302Width = form.Panel302->Width();

  // The tab colours are read even when the file has none; Apply writes them back only if
  // LoadMainSettings reports it read them.
  const TTabOptions& tabs = form.TabSet201->TabOptions();
  v.TabWidth = tabs.TabWidth();
  v.TabHeight = tabs.TabHeight();
  v.BarStartColor = tabs.BarStartColor();
  v.BarEndColor = tabs.BarEndColor();
  v.ActiveStartColor = tabs.ActiveStartColor();
  v.ActiveEndColor = tabs.ActiveEndColor();
  v.InactiveStartColor = tabs.InactiveStartColor();
  v.InactiveEndColor = tabs.InactiveEndColor();
  v.HotStartColor = tabs.HotStartColor();
  v.HotEndColor = tabs.HotEndColor();
  v.TabBorderColor = tabs.BorderColor();
  v.OpenDroppedFileInNewTab = form.OpenDroppedFileInNewTab();

  v.IsThumbnailMode = form.IsThumbnailMode();
  v.ThumbShowFrame = form.ThumbShowFrame();
  v.ThumbThumbnailSize = form.ThumbThumbnailSize();
  v.ThumbIconSize = form.ThumbIconSize();
  v.ThumbBackgroundColor = form.ThumbBackgroundColor();
  // Frame width and colour come from the thumbnailer itself, not the form, and only the top colour
  // is kept.
  v.ThumbFrameWidth = form.Thumbnailer().FrameWidth;
  v.ThumbFrameColor = form.Thumbnailer().FrameTopColor;

  QdGrid::TViewOptions& grid = form.Grid101->ViewOptions();
  v.GridColor = form.Grid101->Color();
  v.GridFontColor = form.Grid101->Font().Color();
  v.GridSelectedColor = grid.SelectedColor();
  v.GridSelectedFontColor = grid.SelectedFontColor();
  v.GridInactiveSelectedColor = grid.InactiveSelectedColor();
  v.GridInactiveSelectedFontColor = grid.InactiveSelectedFontColor();
  // Apply narrows this to 8 bits, so only 0 to 255 survive unchanged.
  v.GridSelectedColorAlphaBlendValue = grid.SelectedColorAlphaBlendValue();

  const QdBinaryView::TViewOptions& hex = form.BinaryView201->ViewOptions();
  v.ByteGroup = hex.ByteGroup();
  v.BinaryLineHeight = hex.LineHeight();

  QdTextView::TViewOptions& text = form.TextView201->ViewOptions();
  v.TextColumnCount = text.ColumnCount();
  v.TextLineHeight = text.LineHeight();
  v.ShowHalfSpaceChar = text.ShowHalfSpaceChar();
  v.ShowFullSpaceChar = text.ShowFullSpaceChar();
  v.ShowTabChar = text.ShowTabChar();
  v.ShowLineBreakChar = text.ShowLineBreakChar();
  v.SpecialCharColor = text.SpecialCharColor();
  v.MailAddressFontColor = text.MailAddressFontColor();
  v.UrlFontColor = text.UrlFontColor();
  v.QuotedLineFontColor = text.QuotedLineFontColor();

  // The shared keys are written from the hex view.
  v.FontName = form.BinaryView201->Font().Name();
  v.FontSize = form.BinaryView201->Font().Size();
  // The text view's own copies of these colours are never read; on load Apply copies these
  // hex-view values into both views.
  v.FixedBackgroundColor = hex.FixedBackgroundColor();
  v.FixedFontColor = hex.FixedFontColor();
  v.ViewColor = form.BinaryView201->Color();
  v.ViewFontColor = form.BinaryView201->Font().Color();
  v.SelectedBackgroundColor = hex.SelectedBackgroundColor();
  v.SelectedFontColor = hex.SelectedFontColor();
  v.UnderLineColor = hex.UnderLineColor();

  QdImageView::TViewOptions& image = form.ImageView201->ViewOptions();
  v.ImageShowFrame = image.ShowFrame();
  // Only the top frame colour is kept; Apply gives it to both the top and bottom frame.
  v.ImageFrameColor = image.FrameTopColor();
  v.InterpolateAtEnlarge = image.InterpolateAtEnlarge();
  v.AllowEnlargeAtFitting = image.AllowEnlargeAtFitting();
  v.ScalingType = image.ScalingType();
  v.CustomRate = image.CustomRate();
  v.LoupeWidth = image.LoupeWidth();
  v.LoupeHeight = image.LoupeHeight();
  v.LoupeShowFrame = image.LoupeShowFrame();
  v.LoupeFrameColor = image.LoupeFrameColor();
  v.LoupeScalingRate = image.LoupeScalingRate();
  return v;
}

// Hands every value to its target through the target's own setter, in the file's order,
// so each control re-lays itself out and repaints as it does for the user.
void Apply(TMainForm& form, const TMainSettings& v, bool tabColorsRead) {
  form.SetLeft(v.Left);
  form.SetTop(v.Top);
  form.SetWidth(v.Width);
  form.SetHeight(v.Height);
  // The stored integer is cast without a range check; whatever number the file held reaches the
  // form as a window state.
  form.SetWindowState(static_cast<TWindowState>(v.WindowState));

  // The splitter beside the list panel shares the panel's visibility flag, so neither shows
  // without the other.
  form.Splitter001->SetVisible(v.ListPanelVisible);
  form.ListPanel->SetVisible(v.ListPanelVisible);
  form.ListPanel->SetWidth(v.ListPanelWidth);

  form.InfoPanel->SetVisible(v.InfoPanelVisible);
  // The spacer follows the info panel's flag in the same way.
  form.Spacer001->SetVisible(v.InfoPanelVisible);
  // The left-aligned fields keep their order: panel, splitter, panel, splitter.
  form.Panel301->SetWidth(v.Panel301Width);
  // Each position is taken from the widths the controls actually ended with, not the read values,
  // so any limit a panel applies carries on. If Panel301 ends 200 wide and Splitter301 is 5 wide,
  // Panel302 starts at 205, and Splitter302 at 205 plus Panel302's width.
  form.Splitter301->SetLeft(form.Panel301->Width());
  form.Panel302->SetLeft(form.Splitter301->Left() + form.Splitter301->Width());
  form.Panel302->SetWidth(v.Panel302Width);
  form.Splitter302->SetLeft(form.Panel302->Left() + form.Panel302->Width());

  TTabOptions& tabs = form.TabSet201->TabOptions();
  tabs.SetTabWidth(v.TabWidth);
  tabs.SetTabHeight(v.TabHeight);
  // Without colours from the file, the gathered colours are dropped and the strip derives defaults
  // from whether visual styles are on and the Windows major version.
  if (tabColorsRead) {
    tabs.SetBarStartColor(v.BarStartColor);
    tabs.SetBarEndColor(v.BarEndColor);
    tabs.SetActiveStartColor(v.ActiveStartColor);
    tabs.SetActiveEndColor(v.ActiveEndColor);
    tabs.SetInactiveStartColor(v.InactiveStartColor);
    tabs.SetInactiveEndColor(v.InactiveEndColor);
    tabs.SetHotStartColor(v.HotStartColor);
    tabs.SetHotEndColor(v.HotEndColor);
    tabs.SetBorderColor(v.TabBorderColor);
  } else {
    tabs.AdjustDefaultColors(VisualStylesEnabled(), GetWindowsVersion().Major);
  }
  form.SetOpenDroppedFileInNewTab(v.OpenDroppedFileInNewTab);

  TQdThumbnailer& thumbnailer = form.Thumbnailer();
  form.SetIsThumbnailMode(v.IsThumbnailMode);
  form.SetThumbShowFrame(v.ThumbShowFrame);
  // The thumbnailer takes the flag back from the form after it was set, so both hold what the form
  // accepted.
  thumbnailer.ShowFrame = form.ThumbShowFrame();
  // The window keeps the values as read; the thumbnailer limits its own.
  form.SetThumbThumbnailSize(v.ThumbThumbnailSize);
  thumbnailer.SetSize(v.ThumbThumbnailSize);
  form.SetThumbIconSize(v.ThumbIconSize);
  thumbnailer.SetIconSize(v.ThumbIconSize);
  form.SetThumbBackgroundColor(v.ThumbBackgroundColor);
  thumbnailer.BackgroundColor = v.ThumbBackgroundColor;
  // The one saved frame colour fills both the top and bottom edges.
  thumbnailer.FrameWidth = v.ThumbFrameWidth;
  thumbnailer.FrameTopColor = v.ThumbFrameColor;
  thumbnailer.FrameBottomColor = v.ThumbFrameColor;

  QdGrid::TViewOptions& grid = form.Grid101->ViewOptions();
  form.Grid101->SetColor(v.GridColor);
  form.Grid101->Font().SetColor(v.GridFontColor);
  grid.SetSelectedColor(v.GridSelectedColor);
  grid.SetSelectedFontColor(v.GridSelectedFontColor);
  grid.SetInactiveSelectedColor(v.GridInactiveSelectedColor);
  grid.SetInactiveSelectedFontColor(v.GridInactiveSelectedFontColor);
  // A larger value wraps modulo 256: 300 becomes 44.
  grid.SetSelectedColorAlphaBlendValue(static_cast<uint8_t>(v.GridSelectedColorAlphaBlendValue));

  QdBinaryView::TViewOptions& hex = form.BinaryView201->ViewOptions();
  // Like the scaling type below, a raw integer cast to the enum with no check.
  hex.SetByteGroup(static_cast<TQdByteGroup>(v.ByteGroup));
  hex.SetLineHeight(v.BinaryLineHeight);

  QdTextView::TViewOptions& text = form.TextView201->ViewOptions();
  text.SetColumnCount(v.TextColumnCount);
  text.SetLineHeight(v.TextLineHeight);
  text.SetShowHalfSpaceChar(v.ShowHalfSpaceChar);
  text.SetShowFullSpaceChar(v.ShowFullSpaceChar);
  text.SetShowTabChar(v.ShowTabChar);
  text.SetShowLineBreakChar(v.ShowLineBreakChar);
  text.SetSpecialCharColor(v.SpecialCharColor);
  text.SetMailAddressFontColor(v.MailAddressFontColor);
  text.SetUrlFontColor(v.UrlFontColor);
  text.SetQuotedLineFontColor(v.QuotedLineFontColor);

  // The text view follows what the hex view's font ended with.
  form.BinaryView201->Font().SetName(v.FontName);
  form.TextView201->Font().SetName(form.BinaryView201->Font().Name());
  form.BinaryView201->Font().SetSize(v.FontSize);
  form.TextView201->Font().SetSize(form.BinaryView201->Font().Size());
  // Each shared colour goes to the hex view and then the text view, so both show the same scheme.
  hex.SetFixedBackgroundColor(v.FixedBackgroundColor);
  text.SetFixedBackgroundColor(v.FixedBackgroundColor);
  hex.SetFixedFontColor(v.FixedFontColor);
  text.SetFixedFontColor(v.FixedFontColor);
  form.BinaryView201->SetColor(v.ViewColor);
  form.TextView201->SetColor(v.ViewColor);
  form.BinaryView201->Font().SetColor(v.ViewFontColor);
  form.TextView201->Font().SetColor(v.ViewFontColor);
  hex.SetSelectedBackgroundColor(v.SelectedBackgroundColor);
  text.SetSelectedBackgroundColor(v.SelectedBackgroundColor);
  hex.SetSelectedFontColor(v.SelectedFontColor);
  text.SetSelectedFontColor(v.SelectedFontColor);
  hex.SetUnderLineColor(v.UnderLineColor);
  text.SetUnderLineColor(v.UnderLineColor);

  QdImageView::TViewOptions& image = form.ImageView201->ViewOptions();
  image.SetShowFrame(v.ImageShowFrame);
  image.SetFrameTopColor(v.ImageFrameColor);
  image.SetFrameBottomColor(v.ImageFrameColor);
  image.SetInterpolateAtEnlarge(v.InterpolateAtEnlarge);
  image.SetAllowEnlargeAtFitting(v.AllowEnlargeAtFitting);
  // The number from the file becomes the scaling type as it stands.
  image.SetScalingType(static_cast<TQdScalingType>(v.ScalingType));
  image.SetCustomRate(v.CustomRate);
  image.SetLoupeWidth(v.LoupeWidth);
  image.SetLoupeHeight(v.LoupeHeight);
  image.SetLoupeShowFrame(v.LoupeShowFrame);
  image.SetLoupeFrameColor(v.LoupeFrameColor);
  image.SetLoupeScalingRate(v.LoupeScalingRate);
}

}  // namespace

// Gathering first gives LoadMainSettings the window's live values as the record it starts from.
void LoadSettings(TMainForm& form) {
  TMainSettings values = Gather(form);
  // True only when the tab strip's colours came from the file; it picks between applying them and
  // deriving defaults.
  const bool tabColorsRead = LoadMainSettings(values);
  Apply(form, values, tabColorsRead);
}

void SaveSettings(TMainForm& form) {
  TMainSettings values = Gather(form);
  // In full screen the live bounds, state and panel flags belong to the full-screen layout, so the
  // ones kept from before it are saved instead; panel widths, tab and view options stay as
  // gathered.
  if (form.FullScreen()) {
    const TMainForm::TNormalState normal = form.NormalState();
    values.Left = normal.Left;
    values.Top = normal.Top;
    values.Width = normal.Width;
    values.Height = normal.Height;
    values.WindowState = normal.WindowState;
    values.ListPanelVisible = normal.ListPanelVisible;
    values.InfoPanelVisible = normal.InfoPanelVisible;
  }
  // A window closed minimised comes back as a normal one.
  if (form.WindowState() == wsMinimized) values.WindowState = wsNormal;
  // The whole record goes out in one call after every substitution is done.
  SaveMainSettings(values);
}

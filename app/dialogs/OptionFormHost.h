#pragma once
// What the option dialog is handed by the window it serves: the controls whose options
// and colours its pages change live, and the window's own settings and commands that a
// change calls for. The dialog knows the window only through this.
#include <functional>

#include "platform/base/String.h"
#include "platform/graphics/Color.h"

class TActionList;
class TForm;
class TOpenDialog;
class TQdBinaryView;
class TQdGrid;
class TQdImageView;
class TQdTabSet;
class TQdTextView;
class TQdThumbnailer;
struct TMessage;

// The host's window and what the pages edit; all of it the host's, alive as long as it.
struct TOptionTargets {
  // The dialog's owner, on which it is centred.
  TForm& Window;
  TQdTabSet& TabSet;
  TQdGrid& Grid;
  TQdBinaryView& BinaryView;
  TQdTextView& TextView;
  TQdImageView& ImageView;
  TQdThumbnailer& Thumbnailer;
  // The window's actions: the fit commands lend their captions to the image page.
  TActionList& Actions;
  // Picks the external programs.
  TOpenDialog& OpenDialog;
};

class IOptionFormHost {
 public:
  virtual TOptionTargets OptionTargets() = 0;

  // The window's own values the tab and list pages edit.
  virtual bool OpenDroppedFileInNewTab() const = 0;
  virtual void SetOpenDroppedFileInNewTab(bool value) = 0;
  virtual bool ThumbShowFrame() const = 0;
  virtual void SetThumbShowFrame(bool value) = 0;
  virtual int ThumbThumbnailSize() const = 0;
  virtual void SetThumbThumbnailSize(int value) = 0;
  virtual int ThumbIconSize() const = 0;
  virtual void SetThumbIconSize(int value) = 0;
  virtual TColor ThumbBackgroundColor() const = 0;
  virtual void SetThumbBackgroundColor(TColor value) = 0;

  // Runs change with the list's worker stopped; the thumbnails are remade afterwards
  // when the list panel shows them.
  virtual void ChangeThumbnailSettings(const std::function<void()>& change) = 0;
  // Makes the list's thumbnails again with the current settings, when the list shows
  // thumbnails.
  virtual void RemakeThumbnails() = 0;
  // Fits the current image: scalingType 0..3 none, window width, window height, window.
  virtual void ActImageSubFitToExecute(int scalingType) = 0;
  // The folder of the executable with its trailing separator.
  virtual String ExeDir() const = 0;
  // The window's filter of key messages, on the application window while the dialog
  // exists.
  virtual bool AppHook(TMessage& Message) = 0;
  // Writes the window's settings to the settings file.
  virtual void SaveSettingsFile() = 0;

 protected:
  ~IOptionFormHost() = default;
};

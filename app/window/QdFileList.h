#pragma once
// The data behind the tabs: file items, the list of files of one tab, and the manager
// holding every list of one window. The bytes they travel in are app/formats/FileListStream.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "QdUnits/image/QdIconList.h"
#include "QdUnits/image/QdItemIcon.h"
#include "app/formats/FileListStream.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"
#include "platform/graphics/PixelBitmap.h"

// A picture made on first use. Most items of a large list never get a thumbnail or an
// icon, and an empty picture object costs about as much memory as the rest of the item;
// a folder of many files is listed faster without them.
template <typename T>
class TMadeOnUse {
 public:
  T& operator*() {
    if (!FObject) FObject = std::make_unique<T>();
    return *FObject;
  }
  T* operator->() { return &**this; }
  // Read without making it: an empty picture stands in for one never made.
  const T& operator*() const { return FObject ? *FObject : Empty(); }
  const T* operator->() const { return &**this; }
  // Back to never made.
  void Reset() { FObject.reset(); }
  bool Made() const { return FObject != nullptr; }

 private:
  static const T& Empty() {
    static const T empty;
    return empty;
  }
  std::unique_ptr<T> FObject;
};

// One file with its details, its thumbnail or icon and the view state last seen for it.
class TQdFileItem {
 public:
  TQdFileItem();
  TQdFileItem(const TQdFileItem&) = delete;
  TQdFileItem& operator=(const TQdFileItem&) = delete;

  // Copies every field, the pictures and the view state.
  void AssignItem(const TQdFileItem& AItem);

  // The fields as they travel; the pictures as BMP and ICO files.
  TQdFileItemData ToData() const;
  // Takes the fields (their texts moved in) and reads the pictures straight from their
  // bytes through their loaders, whose refusal raises EReadError.
  void FromData(TQdFileItemData&& AData, const TFileItemPictureBytes& APictures);

  String FFileName;     // full path
  String FDisplayName;  // the name as the file system spells it
  bool FIsTruncated = false;
  String FExt;  // with its dot, lower case
  int64_t FFileSize = 0;
  TDateTime FTimeStamp = 0;  // last write, local time
  uint32_t FAttribute = 0;
  int32_t FFileType = -1;  // content kind, -1 not yet detected
  TMadeOnUse<TPixelBitmap> FThumbnailBmp;  // plain memory: a list may hold thousands
  TMadeOnUse<TQdItemIcon> FIco;
  int32_t FIconIndex = -1;  // in the system image list
  TQdViewInfo ViewInfo;
};

// The files of one tab (a folder's files or loose files) and the current one.
class TQdFileList {
 public:
  TQdFileList() = default;
  TQdFileList(const TQdFileList&) = delete;
  TQdFileList& operator=(const TQdFileList&) = delete;
  virtual ~TQdFileList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..Count-1.
  TQdFileItem* Items(int AIndex) const;
  TQdFileItem* operator[](int AIndex) const { return Items(AIndex); }
  // Appends the item; returns its index.
  int Add(std::unique_ptr<TQdFileItem> AItem);
  // Frees the item at the index (EListError outside 0..Count-1).
  void Delete(int AIndex);

  // Frees the items; item index -1, no folder, no image list. The list id stays.
  virtual void Clear();
  // Appends the file when the file system finds it; nothing otherwise.
  void AddItemFromFileName(const String& AFileName);
  // The folder's files (hidden ones too, no sub-folders) in natural order, the first
  // current; a folder with none (or none readable) leaves the list empty.
  void AddItemsFromDirectory(const String& ADir);
  // The first (last) item whose name matches, ASCII letters folded; -1 when none.
  int IndexOfFileName(const String& AFileName) const;
  int LastIndexOfFileName(const String& AFileName) const;
  // The item's icon at the rectangle's top-left: .ani/.cur/.ico their own icon, others
  // the system image list's.
  void DrawSysIco(TCanvas& ACanvas, const TRect& ARect, int AIndex) const;
  // Every item fits its image afresh when next shown.
  void ResetViewed();
  // Natural order of the full paths.
  void Sort();

  // Appends the list's bytes at the stream's position.
  void SaveToStream(TStream& AStream) const;
  // AProgress, when given, runs after every few hundred items.
  TFileListBytes SaveToBytes(const std::function<void()>& AProgress = nullptr) const;
  // Reads one list from the stream's position to its end (a stream at its end: all of it)
  // and appends its items. FListId is NOT taken from the stream: it keeps this window's
  // id, and the sender's id is left in StreamListId(). The sender's image list means
  // nothing here and reads as 0. A fault raises EReadError; items read before it stay.
  void LoadFromStream(TStream& AStream);
  void LoadFromBytes(std::span<const uint8_t> ABytes);
  // The list id the last LoadFromStream found in the stream; -1 before any.
  int32_t StreamListId() const { return FStreamListId; }

  int32_t FListId = -1;    // id of the tab showing the list
  int32_t FItemIndex = -1;  // current file, -1 for none
  String FSrcDir;           // folder without trailing backslash; empty for loose files
  HIMAGELIST FImageList = nullptr;

 private:
  std::vector<std::unique_ptr<TQdFileItem>> FItems;
  int32_t FStreamListId = -1;
};

// Every list of one window, owned.
class TQdFileListManager {
 public:
  TQdFileListManager() = default;
  TQdFileListManager(const TQdFileListManager&) = delete;
  TQdFileListManager& operator=(const TQdFileListManager&) = delete;

  int Count() const { return static_cast<int>(FLists.size()); }
  // Raises EListError outside 0..Count-1.
  TQdFileList* Items(int AIndex) const;
  TQdFileList* operator[](int AIndex) const { return Items(AIndex); }

  // Appends the list; returns its index.
  int Add(std::unique_ptr<TQdFileList> AList);
  // Removes and frees the list; nothing when it is not in the manager.
  void Remove(TQdFileList* AList);
  // The first list with the id; -1 when none.
  int IndexOfListId(int32_t AId) const;
  // Frees every list without items, last first.
  void RemoveEmptyList();
  // Every list, empty ones too, framed as one payload appended at the stream's position.
  void SaveToStream(TStream& AStream) const;

 private:
  std::vector<std::unique_ptr<TQdFileList>> FLists;
};

// Reads a payload of framed lists from the stream's position to its end (a stream at
// its end: all of it). Each list read is appended to ALists with FListId -1 (the caller
// gives it this window's id) and the sender's id in StreamListId(). A fault raises
// EReadError; the lists and items read before it stay in ALists.
void ReadFileListManagerStream(TStream& AStream,
                               std::vector<std::unique_ptr<TQdFileList>>& ALists);

// The shell's natural order: digits as numbers, letters without regard to case.
int CompareFileNamesLogical(const String& A, const String& B);
int CompareFileItems(const TQdFileItem& A, const TQdFileItem& B);

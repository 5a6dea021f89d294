#include "app/window/QdFileList.h"

#include <shlwapi.h>

#include <algorithm>
#include <limits>

#include "app/formats/FileListPaths.h"
#include "platform/base/Win32Str.h"

namespace {

struct TFindCloser {
  void operator()(HANDLE AHandle) const { FindClose(AHandle); }
};
using TFindHandle = std::unique_ptr<void, TFindCloser>;

TFindHandle FindFirst(const String& APattern, WIN32_FIND_DATAW& AData) {
  HANDLE handle = FindFirstFileW(W(APattern), &AData);
  return TFindHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// An item from a find record: everything but the full name.
std::unique_ptr<TQdFileItem> ItemFromFindData(const WIN32_FIND_DATAW& AData) {
  auto item = std::make_unique<TQdFileItem>();
  item->FDisplayName = ToString(AData.cFileName);
  item->FExt = LowerExtension(item->FDisplayName);
  item->FFileSize = static_cast<int64_t>(uint64_t{AData.nFileSizeHigh} << 32 | AData.nFileSizeLow);
  FILETIME local;
  if (FileTimeToLocalFileTime(&AData.ftLastWriteTime, &local))
    item->FTimeStamp =
        FileTicksToDateTime(uint64_t{local.dwHighDateTime} << 32 | local.dwLowDateTime);
  item->FAttribute = AData.dwFileAttributes;
  return item;
}

[[noreturn]] void RaiseIndexError(int AIndex) {
  throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
}

TFileListBytes GraphicBytes(const TGraphic& AGraphic) {
  if (AGraphic.Empty()) return {};
  TMemoryStream stream;
  AGraphic.SaveToStream(stream);
  return stream.TakeBytes();
}

// A list can hold tens of thousands of thumbnails: each goes straight between its
// bitmap and its bytes, with no stream between them.
TFileListBytes BitmapBytes(const TPixelBitmap& ABitmap) {
  TFileListBytes bytes(ABitmap.BmpFileSize());
  ABitmap.WriteBmpFile(bytes.data());
  return bytes;
}

// Through the picture's own checked loader; its refusal becomes the list's read error.
template <typename TLoad>
void LoadGraphic(const char16_t* AWhat, TLoad ALoad) {
  try {
    ALoad();
  } catch (const Exception& e) {
    RaiseFileListError(String(AWhat) + u" cannot be read (" + e.Message() + u")");
  }
}

void WriteBytes(TStream& AStream, const TFileListBytes& ABytes) {
  if (ABytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EWriteError(u"File list: too large to write");
  AStream.WriteBuffer(ABytes.data(), static_cast<int32_t>(ABytes.size()));
}

}  // namespace

// --------------------------------------------------------------------------------------
// TQdFileItem

TQdFileItem::TQdFileItem() = default;

void TQdFileItem::AssignItem(const TQdFileItem& AItem) {
  if (&AItem == this) return;
  FFileName = AItem.FFileName;
  FDisplayName = AItem.FDisplayName;
  FIsTruncated = AItem.FIsTruncated;
  FExt = AItem.FExt;
  FFileSize = AItem.FFileSize;
  FTimeStamp = AItem.FTimeStamp;
  FAttribute = AItem.FAttribute;
  FFileType = AItem.FFileType;
  if (AItem.FThumbnailBmp->Empty())
    FThumbnailBmp.Reset();
  else
    FThumbnailBmp->Assign(*AItem.FThumbnailBmp);
  if (AItem.FIco->Empty())
    FIco.Reset();
  else
    FIco->Assign(*AItem.FIco);
  FIconIndex = AItem.FIconIndex;
  ViewInfo = AItem.ViewInfo;
}

TQdFileItemData TQdFileItem::ToData() const {
  TQdFileItemData data;
  data.FileName = FFileName;
  data.DisplayName = FDisplayName;
  data.IsTruncated = FIsTruncated;
  data.Ext = FExt;
  data.FileSize = FFileSize;
  data.TimeStamp = FTimeStamp;
  data.Attribute = FAttribute;
  data.FileType = FFileType;
  data.ThumbnailBmp = BitmapBytes(*FThumbnailBmp);
  data.IcoData = GraphicBytes(*FIco);
  data.IconIndex = FIconIndex;
  data.ViewInfo = ViewInfo;
  return data;
}

void TQdFileItem::FromData(TQdFileItemData&& AData, const TFileItemPictureBytes& APictures) {
  FFileName = std::move(AData.FileName);
  FDisplayName = std::move(AData.DisplayName);
  FIsTruncated = AData.IsTruncated;
  FExt = std::move(AData.Ext);
  FFileSize = AData.FileSize;
  FTimeStamp = AData.TimeStamp;
  FAttribute = AData.Attribute;
  FFileType = AData.FileType;
  FIconIndex = AData.IconIndex;
  ViewInfo = AData.ViewInfo;
  if (!APictures.ThumbnailBmp.empty())
    LoadGraphic(u"the thumbnail", [&] { FThumbnailBmp->LoadFromBmpFile(APictures.ThumbnailBmp); });
  if (!APictures.IcoData.empty()) {
    LoadGraphic(u"the icon", [&] {
      TMemoryStream stream;
      stream.LoadFromBytes(APictures.IcoData.data(), APictures.IcoData.size());
      FIco->LoadFromStream(stream);
    });
  }
}

// --------------------------------------------------------------------------------------
// TQdFileList

TQdFileItem* TQdFileList::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

int TQdFileList::Add(std::unique_ptr<TQdFileItem> AItem) {
  FItems.push_back(std::move(AItem));
  return Count() - 1;
}

void TQdFileList::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

void TQdFileList::Clear() {
  FItems.clear();
  FItemIndex = -1;
  FSrcDir.clear();
  FImageList = nullptr;
}

void TQdFileList::AddItemFromFileName(const String& AFileName) {
  WIN32_FIND_DATAW data;
  TFindHandle find = FindFirst(AFileName, data);
  if (!find) return;
  std::unique_ptr<TQdFileItem> item = ItemFromFindData(data);
  item->FFileName = AFileName;
  Add(std::move(item));
}

void TQdFileList::AddItemsFromDirectory(const String& ADir) {
  Clear();
  const String folder = IncludeTrailingBackslash(ADir);
  WIN32_FIND_DATAW data;
  TFindHandle find = FindFirst(folder + u"*.*", data);
  if (!find) return;
  // Fresh memory can cost as much as listing the file it is for: the items are sorted
  // where they are, by the names alone (the full paths share the folder), with no copy
  // of the names beside them.
  try {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // "." and ".." too
      FItems.push_back(ItemFromFindData(data));
    } while (FindNextFileW(find.get(), &data));
  } catch (...) {
    Clear();
    throw;
  }
  if (FItems.empty()) return;
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const std::unique_ptr<TQdFileItem>& A, const std::unique_ptr<TQdFileItem>& B) {
                     return CompareFileNamesLogical(A->FDisplayName, B->FDisplayName) < 0;
                   });
  for (auto& item : FItems) {
    item->FFileName.reserve(folder.size() + item->FDisplayName.size());
    item->FFileName.append(folder).append(item->FDisplayName);
  }
  FItemIndex = 0;
  FSrcDir = ExcludeTrailingBackslash(folder);
}

int TQdFileList::IndexOfFileName(const String& AFileName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[static_cast<size_t>(i)]->FFileName, AFileName)) return i;
  return -1;
}

int TQdFileList::LastIndexOfFileName(const String& AFileName) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (SameText(FItems[static_cast<size_t>(i)]->FFileName, AFileName)) return i;
  return -1;
}

void TQdFileList::DrawSysIco(TCanvas& ACanvas, const TRect& ARect, int AIndex) const {
  const TQdFileItem* item = Items(AIndex);
  if (SameText(item->FExt, u".ani") || SameText(item->FExt, u".cur") ||
      SameText(item->FExt, u".ico")) {
    ACanvas.Draw(ARect.Left, ARect.Top, *item->FIco);  // at its own size
  } else if (FImageList) {
    ImageList_Draw(FImageList, item->FIconIndex, ACanvas.Handle(), ARect.Left, ARect.Top,
                   ILD_TRANSPARENT);
  }
}

void TQdFileList::ResetViewed() {
  for (auto& item : FItems) item->ViewInfo.Viewed = false;
}

void TQdFileList::Sort() {
  // A merge sort stays inside the list even if the comparison were inconsistent.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const std::unique_ptr<TQdFileItem>& A, const std::unique_ptr<TQdFileItem>& B) {
                     return CompareFileItems(*A, *B) < 0;
                   });
}

TFileListBytes TQdFileList::SaveToBytes(const std::function<void()>& AProgress) const {
  TFileListBytes bytes;
  TQdFileListHeader header;
  header.ListId = FListId;
  header.ItemIndex = FItemIndex;
  header.ImageList = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FImageList));
  header.SrcDir = FSrcDir;
  // With thumbnails a list runs to hundreds of megabytes: made in one piece, not grown.
  size_t bound = kFileListHeaderSize + 2 * FSrcDir.size();
  for (const auto& owned : FItems) {
    const TQdFileItem& item = *owned;  // read only: an item without a picture gets none here
    bound += kFileItemFixedBytes + 2 * (item.FFileName.size() + item.FDisplayName.size() + item.FExt.size()) +
             item.FThumbnailBmp->BmpFileSize();
  }
  bytes.reserve(bound);
  WriteFileListHeader(bytes, header);
  for (size_t i = 0; i < FItems.size(); ++i) {
    WriteFileItem(bytes, FItems[i]->ToData());
    if (AProgress && i % 256 == 255) AProgress();
  }
  return bytes;
}

void TQdFileList::SaveToStream(TStream& AStream) const { WriteBytes(AStream, SaveToBytes()); }

void TQdFileList::LoadFromStream(TStream& AStream) { LoadFromBytes(ReadRestOfStream(AStream)); }

void TQdFileList::LoadFromBytes(std::span<const uint8_t> ABytes) {
  TFileListReader reader(ABytes);
  const TQdFileListHeader header = ReadFileListHeader(reader);
  FStreamListId = header.ListId;
  FItemIndex = header.ItemIndex;
  FImageList = nullptr;  // the sender's handle means nothing in this process
  FSrcDir = header.SrcDir;
  // An index the items do not hold means none, also when reading stops half way.
  auto checkItemIndex = [this] {
    if (FItemIndex < -1 || FItemIndex >= Count()) FItemIndex = -1;
  };
  // Under a heap that searches its holes, a temporary per item freed between blocks that
  // stay makes a long list of thumbnails load in quadratic time: each item's texts and
  // pixels go straight from the bytes into the memory that keeps them.
  try {
    TFileItemPictureBytes pictures;
    while (!reader.AtEnd()) {
      auto item = std::make_unique<TQdFileItem>();
      item->FromData(reader.ReadItem(pictures), pictures);
      Add(std::move(item));
    }
  } catch (...) {
    checkItemIndex();
    throw;
  }
  checkItemIndex();
}

// --------------------------------------------------------------------------------------
// TQdFileListManager

TQdFileList* TQdFileListManager::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  return FLists[static_cast<size_t>(AIndex)].get();
}

int TQdFileListManager::Add(std::unique_ptr<TQdFileList> AList) {
  FLists.push_back(std::move(AList));
  return Count() - 1;
}

void TQdFileListManager::Remove(TQdFileList* AList) {
  auto it = std::find_if(FLists.begin(), FLists.end(),
                         [AList](const std::unique_ptr<TQdFileList>& list) { return list.get() == AList; });
  if (it != FLists.end()) FLists.erase(it);
}

int TQdFileListManager::IndexOfListId(int32_t AId) const {
  for (int i = 0; i < Count(); ++i)
    if (FLists[static_cast<size_t>(i)]->FListId == AId) return i;
  return -1;
}

void TQdFileListManager::RemoveEmptyList() {
  for (int i = Count() - 1; i >= 0; --i)
    if (FLists[static_cast<size_t>(i)]->Count() == 0) FLists.erase(FLists.begin() + i);
}

void TQdFileListManager::SaveToStream(TStream& AStream) const {
  std::vector<TFileListBytes> lists;
  lists.reserve(FLists.size());
  for (const auto& list : FLists) lists.push_back(list->SaveToBytes());
  WriteBytes(AStream, BuildFileListManagerStream(lists));
}

void ReadFileListManagerStream(TStream& AStream,
                               std::vector<std::unique_ptr<TQdFileList>>& ALists) {
  const TFileListBytes payload = ReadRestOfStream(AStream);
  ForEachFramedList(payload, [&ALists](std::span<const uint8_t> ABytes) {
    ALists.push_back(std::make_unique<TQdFileList>());
    ALists.back()->LoadFromBytes(ABytes);
  });
}

// --------------------------------------------------------------------------------------
// Comparisons

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The value of the run of ASCII digits at the position when it has one to nine digits and
// ends at the end or before another ASCII character; -1 otherwise (no run, a run too long
// for a plain number, or one that other digits of the shell might continue).
int ShortNumberAt(const String& s, size_t pos) {
  int value = 0;
  size_t end = pos;
  for (; end < s.size() && IsAsciiDigit(s[end]); ++end) {
    if (end - pos == 9) return -1;
    value = value * 10 + (s[end] - u'0');
  }
  if (end == pos || (end < s.size() && s[end] >= 0x80)) return -1;
  return value;
}

}  // namespace

int CompareFileNamesLogical(const String& A, const String& B) {
  // The shell's comparison costs a microsecond and more per call; sorting a big folder
  // calls it millions of times. What the two names share compares equal, so only the
  // first difference matters: inside a plain number the values decide, else the shell
  // compares the rest from the last shared folder separator on.
  const size_t shared = std::min(A.size(), B.size());
  size_t diff = 0;
  while (diff < shared && A[diff] == B[diff]) ++diff;
  if (diff == A.size() && diff == B.size()) return 0;
  size_t run = diff;
  while (run > 0 && IsAsciiDigit(A[run - 1])) --run;
  if (run == 0 || A[run - 1] < 0x80) {
    const int a = ShortNumberAt(A, run);
    const int b = ShortNumberAt(B, run);
    if (a >= 0 && b >= 0 && a != b) return a < b ? -1 : 1;
  }
  const size_t separator = diff == 0 ? String::npos : A.rfind(u'\\', diff - 1);
  const size_t from = separator == String::npos ? 0 : separator + 1;
  return StrCmpLogicalW(W(A) + from, W(B) + from);
}

int CompareFileItems(const TQdFileItem& A, const TQdFileItem& B) {
  return CompareFileNamesLogical(A.FFileName, B.FFileName);
}

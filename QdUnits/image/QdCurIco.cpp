/*
 * Keeps a cursor or icon file in memory and shows one of its entries. LoadFromStream copies the
 * rest of the stream into FStream, and ReadCurIco parses it with the parser functions into one
 * TIcon per directory entry in FIcons: PNG entries through PngToIcon, the others rewrapped as
 * one-entry icon files. A default entry, picked by the system's icon or cursor width, is then
 * copied into FIcon, the icon that every size, drawing, clipboard and AssignTo call works on.
 * FStream holds the file with a cursor's type rewritten to icon while FResourceType keeps the type
 * read, and SaveToStream puts a cursor's type back into a copy. Clear resets all of this state
 * together.
 */
#include "QdUnits/image/QdCurIco.h"

#include <algorithm>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdCurIcoParser.h"
#include "platform/pictures/PictureRegistry.h"
#include "platform/graphics/PngImage.h"

namespace {

// The directory type is the little-endian word at bytes 2 and 3 of the file.
void SetDirectoryType(std::span<uint8_t> AFile, uint16_t AType) {
  AFile[2] = static_cast<uint8_t>(AType);
  AFile[3] = static_cast<uint8_t>(AType >> 8);
}

}  // namespace

TQdCurIco::TQdCurIco()
    : FSystemCursorWidth(GetSystemMetrics(SM_CXCURSOR)), FSystemIconWidth(GetSystemMetrics(SM_CXICON)) {}

TQdCurIco::~TQdCurIco() = default;

void TQdCurIco::Clear() {
  FStream.Clear();
  FIcon.Clear();
  FIcons.Clear();
  FIconIndex = -1;
  FResourceType = -1;
}

void TQdCurIco::LoadFromStream(TStream& AStream) {
  Clear();
  // The bytes left after the stream's position, clamped to 0 for a position at or past the end.
  FStream.CopyFrom(AStream, std::max<int64_t>(AStream.Size() - AStream.Position(), 0));
  if (FStream.Size() == 0) {
    Clear();
    return;
  }
  ReadCurIco();
  // A change is announced only when at least one entry was read.
  if (!Empty()) SetIconIndex(DefaultIconIndex());
}

void TQdCurIco::ReadCurIco() {
  std::span<uint8_t> data(FStream.Memory(), static_cast<size_t>(FStream.Size()));
  TIconDir dir;
  // ReadIconDir fails for a type of 3 or more and for a directory or image lying outside the
  // bytes.
  if (!ReadIconDir(data, dir)) throw EReadError(kSCurIcoReadError);
  FResourceType = dir.Type;
  // The stored copy reads as an icon file from now on.
  if (dir.Type == kResourceCursor) SetDirectoryType(data, kResourceIcon);
  // Cursor entries are rebuilt as icon files, like the stored copy.
  const uint16_t type = dir.Type == kResourceCursor ? kResourceIcon : dir.Type;

  for (const TIconDirEntry& entry : dir.Entries) {
    // Within the data, since ReadIconDir checked each entry's offset plus size.
    std::span<const uint8_t> image = IconImageBytes(data, entry);
    auto item = std::make_unique<TQdIconItem>();
    TMemoryStream source;
    if (IsPngData(image)) {
      source.LoadFromBytes(image.data(), image.size());
      TPngImage png;
      png.LoadFromStream(source);
      PngToIcon(png, item->Icon);
    } else {
      // A cursor's hot spot travels in the places of planes and bit count.
      std::vector<uint8_t> file = MakeSingleIconFile(type, entry, image);
      source.LoadFromBytes(file.data(), file.size());
      // An error of the icon class leaves the loop here, after the entries already added.
      item->Icon.LoadFromStream(source);
    }
    FIcons.Add(std::move(item));
  }
}

std::vector<int> TQdCurIco::IconWidths() const {
  std::vector<int> widths;
  for (int i = 0; i < FIcons.Count(); ++i) widths.push_back(FIcons.Items(i)->Icon.Width());
  return widths;
}

int TQdCurIco::DefaultIconIndex() const {
  // Type 0 counts as an icon; any type other than 0, icon or cursor wants a width of 32.
  const int wanted = FResourceType == 0 || FResourceType == kResourceIcon ? FSystemIconWidth
                     : FResourceType == kResourceCursor                   ? FSystemCursorWidth
                                                                          : 32;
  // Widths {16, 32, 48} with a wanted 32 give index 1; with no equal width, index 0.
  return ::DefaultIconIndex(IconWidths(), wanted);
}

void TQdCurIco::SetIconIndex(int AIndex) {
  // With 3 entries an index of 5 becomes 2, and -2 becomes -1, which clears FIcon.
  FIconIndex = ClampImageIndex(AIndex, FIcons.Count());
  if (FIconIndex < 0)
    FIcon.Clear();
  else
    FIcon.Assign(FIcons.Items(FIconIndex)->Icon);
  Changed();
}

void TQdCurIco::SelectIconBySize(int ASize) { SetIconIndex(IconIndexBySize(IconWidths(), ASize)); }

void TQdCurIco::SaveToStream(TStream& AStream) const {
  // Nothing is written for an empty picture or one never loaded.
  if (Empty() || FResourceType < 0) return;
  // A copy, so FStream itself keeps the icon type.
  std::vector<uint8_t> bytes = FStream.Bytes();
  if (FResourceType == kResourceCursor) SetDirectoryType(bytes, kResourceCursor);
  AStream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TQdCurIco::GetScaledIcon(TIcon& AIcon, double ARate) const { ScaleIcon(FIcon, AIcon, ARate); }

void TQdCurIco::SaveCurrentIcon(TStream& AStream) const {
  if (!Empty()) FIcon.SaveToStream(AStream);
}

int TQdCurIco::Width() const { return Empty() ? -1 : FIcon.Width(); }
int TQdCurIco::Height() const { return Empty() ? -1 : FIcon.Height(); }

void TQdCurIco::SetWidth(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }
void TQdCurIco::SetHeight(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }

void TQdCurIco::Draw(TCanvas& ACanvas, const TRect& ARect) const {
  if (Empty() || FIcon.Empty()) return;
  // The rate is the rectangle's width over the icon's: 16 / 32 = 0.5 reduces a 32-pixel entry to
  // half; a rate of 1 or more draws it unreduced.
  DrawIconThroughPng(ACanvas, ARect, FIcon, static_cast<double>(ARect.Width()) / FIcon.Width());
}

void TQdCurIco::LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) {
  throw EInvalidGraphicOperation(kSIconToClipboard);
}

void TQdCurIco::SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) const {
  IconToClipboardFormat(FIcon, AFormat, AData, APalette);
}

bool TQdCurIco::AssignTo(TGraphic& ADest) const { return AssignIconTo(FIcon, ADest); }

void TQdCurIco::Assign(const TGraphic& ASource) {
  // Graphics of other classes go to the base class's Assign.
  const auto* source = dynamic_cast<const TQdCurIco*>(&ASource);
  if (!source) {
    TGraphic::Assign(ASource);
    return;
  }
  // Assigning to itself would otherwise Clear the very data it copies.
  if (source == this) return;
  try {
    Clear();
    FStream.LoadFromBytes(source->FStream.Bytes().data(), source->FStream.Bytes().size());
    FIcons.Assign(source->FIcons);
    FIcon.Assign(source->FIcon);
    FIconIndex = source->FIconIndex;
    FSystemCursorWidth = source->FSystemCursorWidth;
    FSystemIconWidth = source->FSystemIconWidth;
    FResourceType = source->FResourceType;
  } catch (...) {
    // Partial copies are dropped before the error goes on to the caller.
    Clear();
    throw;
  }
}

void RegisterQdCurIco() {
  PictureRegistry().RegisterFileFormat<TQdCurIco>(u"cur", u"Static Pointer", {ifCur, ifIco});
}

void UnregisterQdCurIco() { PictureRegistry().UnregisterGraphicClass<TQdCurIco>(); }

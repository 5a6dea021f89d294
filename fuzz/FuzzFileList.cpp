// libFuzzer target: the bytes one window hands another. The input is read both as one
// list (header, then items to the end) and as a framed payload of lists. A list that
// reads whole must write back to bytes that read to the same list again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/formats/FileListStream.h"
#include "fuzz/FuzzCheck.h"

namespace {

struct TList {
  TQdFileListHeader Header;
  std::vector<TQdFileItemData> Items;
};

// Reads the whole list; false on a read error (the items before it are kept).
bool ReadList(std::span<const uint8_t> bytes, TList& list) {
  try {
    TFileListReader reader(bytes);
    list.Header = ReadFileListHeader(reader);
    CHECK(list.Header.SrcDir.size() * 2 <= bytes.size());
    while (!reader.AtEnd()) {
      list.Items.push_back(reader.ReadItem());
      const TQdFileItemData& item = list.Items.back();
      CHECK(item.ThumbnailBmp.size() + item.IcoData.size() <= bytes.size());
      CHECK(item.TimeStamp == 0 || IsValidDateTime(item.TimeStamp));
      CHECK(item.ViewInfo.ScalingRate > 0);
    }
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

TFileListBytes WriteList(const TList& list) {
  TFileListBytes out;
  WriteFileListHeader(out, list.Header);
  for (const TQdFileItemData& item : list.Items) WriteFileItem(out, item);
  return out;
}

void CheckList(std::span<const uint8_t> bytes) {
  TList list;
  if (!ReadList(bytes, list)) return;
  const TFileListBytes once = WriteList(list);
  TList again;
  CHECK(ReadList(once, again));
  CHECK(again.Items.size() == list.Items.size());
  CHECK(WriteList(again) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> data(Data, Size);
  CheckList(data);
  try {
    ForEachFramedList(data, [&](std::span<const uint8_t> list) {
      CHECK(list.data() >= Data && list.data() + list.size() <= Data + Size);
      CheckList(list);
    });
  } catch (const EReadError&) {
  }
  return 0;
}

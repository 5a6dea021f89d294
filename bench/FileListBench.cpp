// File lists between windows: 100,000 items written into one list's bytes and read back,
// next to a plain copy of the same bytes in the same run. Prints the ratio of writing
// plus reading to the copy as its last line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/FileListStream.h"
#include "bench/BenchTiming.h"

namespace {

int kItems = 100000;

std::vector<TQdFileItemData> MakeItems() {
  std::vector<TQdFileItemData> items(kItems);
  for (int i = 0; i < kItems; ++i) {
    TQdFileItemData& item = items[static_cast<size_t>(i)];
    const String name = (i % 3 == 0 ? u"写真_" : u"photo_") + IntToStr(i) + u".jpg";
    item.FileName = u"C:\\Users\\someone\\Pictures\\" + name;
    item.DisplayName = name;
    item.Ext = u".jpg";
    item.FileSize = 1000 + i * 37LL;
    item.TimeStamp = 45000.25 + i / 1000.0;
    item.Attribute = 0x20;
    item.FileType = 102;
    item.IconIndex = i % 50;
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kItems = std::atoi(argv[1]);  // fewer for a quick look
  const std::vector<TQdFileItemData> items = MakeItems();
  TQdFileListHeader header;
  header.SrcDir = u"C:\\Users\\someone\\Pictures";
  TFileListBytes bytes;
  size_t readCount = 0;

  const TTimes codec = Measure(5, [&] {
    bytes.clear();
    WriteFileListHeader(bytes, header);
    for (const TQdFileItemData& item : items) WriteFileItem(bytes, item);
    TFileListReader reader(bytes);
    ReadFileListHeader(reader);
    std::vector<TQdFileItemData> read;
    read.reserve(items.size());
    while (!reader.AtEnd()) read.push_back(reader.ReadItem());
    readCount = read.size();
  });

  std::vector<uint8_t> copy;
  const TTimes plain = Measure(5, [&] {
    copy.resize(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    volatile uint8_t sink = copy[copy.size() / 2];
    (void)sink;
  });

  std::printf("%zu items, %zu bytes\n", readCount, bytes.size());
  std::printf("write and read: %.2f ms (median), plain copy: %.3f ms\n", codec.Median, plain.Median);
  std::printf("ratio %.1f\n", codec.Median / std::max(plain.Median, 1e-6));
  return readCount == items.size() ? 0 : 1;
}

// File lists between windows: 100,000 items written into one list's bytes and read back,
// next to a plain serialisation of the same fields (each string as its length and UTF-16
// units, each number as its raw bytes) written and read back in the same run, in turns.
// Prints the time per item of both; the last line is the ratio of the two.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/formats/FileListStream.h"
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

// The plain form: the same fields without the class library's property records.
template <class T>
void PutRaw(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

void PutString(std::vector<uint8_t>& out, const String& value) {
  PutRaw(out, static_cast<uint32_t>(value.size()));
  const auto* p = reinterpret_cast<const uint8_t*>(value.data());
  out.insert(out.end(), p, p + value.size() * 2);
}

void PutBytes(std::vector<uint8_t>& out, const TFileListBytes& value) {
  PutRaw(out, static_cast<uint32_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
}

void WritePlainItem(std::vector<uint8_t>& out, const TQdFileItemData& item) {
  PutString(out, item.FileName);
  PutString(out, item.DisplayName);
  PutRaw(out, item.IsTruncated);
  PutString(out, item.Ext);
  PutRaw(out, item.FileSize);
  PutRaw(out, item.TimeStamp);
  PutRaw(out, item.Attribute);
  PutRaw(out, item.FileType);
  PutBytes(out, item.ThumbnailBmp);
  PutBytes(out, item.IcoData);
  PutRaw(out, item.IconIndex);
  PutRaw(out, item.ViewInfo);
}

class TPlainReader {
 public:
  explicit TPlainReader(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  bool AtEnd() const { return FAt >= FBytes.size(); }
  TQdFileItemData ReadItem() {
    TQdFileItemData item;
    item.FileName = GetString();
    item.DisplayName = GetString();
    GetRaw(item.IsTruncated);
    item.Ext = GetString();
    GetRaw(item.FileSize);
    GetRaw(item.TimeStamp);
    GetRaw(item.Attribute);
    GetRaw(item.FileType);
    item.ThumbnailBmp = GetBytes();
    item.IcoData = GetBytes();
    GetRaw(item.IconIndex);
    GetRaw(item.ViewInfo);
    return item;
  }

 private:
  template <class T>
  void GetRaw(T& value) {
    if (FBytes.size() - FAt < sizeof value) throw std::runtime_error("plain form cut short");
    std::memcpy(&value, FBytes.data() + FAt, sizeof value);
    FAt += sizeof value;
  }
  size_t Count(size_t unit) {
    uint32_t n = 0;
    GetRaw(n);
    if ((FBytes.size() - FAt) / unit < n) throw std::runtime_error("plain form cut short");
    return n;
  }
  String GetString() {
    const size_t n = Count(2);
    String value(n, u'\0');
    std::memcpy(value.data(), FBytes.data() + FAt, n * 2);
    FAt += n * 2;
    return value;
  }
  TFileListBytes GetBytes() {
    const size_t n = Count(1);
    TFileListBytes value(FBytes.begin() + static_cast<ptrdiff_t>(FAt), FBytes.begin() + static_cast<ptrdiff_t>(FAt + n));
    FAt += n;
    return value;
  }

  const std::vector<uint8_t>& FBytes;
  size_t FAt = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kItems = std::atoi(argv[1]);  // fewer for a quick look
  const std::vector<TQdFileItemData> items = MakeItems();
  TQdFileListHeader header;
  header.SrcDir = u"C:\\Users\\someone\\Pictures";
  TFileListBytes bytes;
  size_t readCount = 0;

  auto codecRun = [&] {
    bytes.clear();
    WriteFileListHeader(bytes, header);
    for (const TQdFileItemData& item : items) WriteFileItem(bytes, item);
    TFileListReader reader(bytes);
    ReadFileListHeader(reader);
    std::vector<TQdFileItemData> read;
    read.reserve(items.size());
    while (!reader.AtEnd()) read.push_back(reader.ReadItem());
    readCount = read.size();
  };
  std::vector<uint8_t> plainBytes;
  size_t plainCount = 0;
  auto plainRun = [&] {
    plainBytes.clear();
    for (const TQdFileItemData& item : items) WritePlainItem(plainBytes, item);
    TPlainReader reader(plainBytes);
    std::vector<TQdFileItemData> read;
    read.reserve(items.size());
    while (!reader.AtEnd()) read.push_back(reader.ReadItem());
    plainCount = read.size();
  };
  // In turns, after one of each that warms up: load on the machine weighs on both alike.
  codecRun();
  plainRun();
  std::vector<double> codecMs, plainMs;
  for (int round = 0; round < 7; ++round) {
    auto start = TBenchClock::now();
    codecRun();
    codecMs.push_back(MsSince(start));
    start = TBenchClock::now();
    plainRun();
    plainMs.push_back(MsSince(start));
  }
  const double codec = Median(codecMs), plain = Median(plainMs);
  const double perItem = 1e6 / static_cast<double>(items.size());  // ms to ns per item

  std::printf("%zu items, %zu bytes (plain form %zu bytes)\n", readCount, bytes.size(), plainBytes.size());
  std::printf("write and read: %.1f ns per item, plain serialisation of the same fields: %.1f ns per item (medians)\n",
              codec * perItem, plain * perItem);
  std::printf("ratio %.2f\n", codec / std::max(plain, 1e-6));
  if (plainCount != items.size()) return 1;
  return readCount == items.size() ? 0 : 1;
}

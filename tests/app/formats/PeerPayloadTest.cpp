/*
 * Tests SplitPeerPayload, which cuts a file-list-manager stream into its separate lists. As the
 * offsets here show, the stream starts with a 32-bit little-endian count, and each list follows as
 * a 32-bit size and then that many bytes. Helpers build real lists with the codec and patch stream
 * fields in place. One test checks that a good stream splits correctly. The other passes a table
 * of damaged streams, plus every truncation of a good one, and expects EReadError each time.
 */
#include "app/formats/PeerPayload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One list with a folder and an item, written by the codec.
Bytes ListBytes(const String& folder, const String& file) {
  // Builds one list the way the codec writes it: a header with item index 0 and the folder, then a
  // single item that names the file.
  Bytes bytes;
  TQdFileListHeader header;
  header.ItemIndex = 0;
  header.SrcDir = folder;
  WriteFileListHeader(bytes, header);
  TQdFileItemData item;
  item.FileName = file;
  WriteFileItem(bytes, item);
  return bytes;
}

// Overwrites the four bytes at 'at' with value, low byte first; for example, 3 becomes 03 00 00
// 00. The vector must already reach at + 4.
void Put32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes Le32(uint32_t value) {
  Bytes bytes(4);
  Put32(bytes, 0, value);
  return bytes;
}

// Joins the parts in the order given, so a stream can be spelled out field by field.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PeerPayload, GivesEachListAsAViewIntoThePayload) {
  const std::vector<Bytes> lists = {ListBytes(u"C:\\photos", u"C:\\photos\\a.jpg"),
                                    ListBytes(u"", u"D:\\notes.txt")};
  const Bytes payload = BuildFileListManagerStream(lists);
  const auto split = SplitPeerPayload(payload);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(Bytes(split[0].begin(), split[0].end()), lists[0]);
  EXPECT_EQ(Bytes(split[1].begin(), split[1].end()), lists[1]);
  // The first list starts 8 bytes in, after the count and its own size. Equal pointers therefore
  // show that the split hands out spans into the payload rather than copies.
  EXPECT_EQ(split[0].data(), payload.data() + 8);  // no copies
  // A stream of zero lists splits into no lists rather than failing.
  EXPECT_TRUE(SplitPeerPayload(BuildFileListManagerStream({})).empty());
}

// Whatever is wrong, and wherever, nothing is handed out: a window makes no tab of the
// lists in front of a fault.
TEST(PeerPayload, AFaultAnywhereInTheFrameGivesNoList) {
  const Bytes first = ListBytes(u"C:\\photos", u"C:\\photos\\a.jpg");
  const Bytes second = ListBytes(u"", u"D:\\notes.txt");
  const Bytes good = BuildFileListManagerStream(std::vector<Bytes>{first, second});
  // The 4-byte count, the first list's 4-byte size and the first list's bytes come before the
  // second list's size field.
  const size_t secondSize = 8 + first.size();  // where the second list's size stands

  struct Case {
    const char* Name;
    std::function<Bytes()> Make;
  };
  // Most cases patch a copy of good. The count 0xFFFFFFFF reads as -1 when signed, and 0x80000000
  // as a negative size. The last two cases build whole streams from scratch with Concat.
  const Case cases[] = {
      {"no bytes", [] { return Bytes(); }},
      {"count cut short", [] { return Bytes{2, 0, 0}; }},
      {"negative count", [&] { Bytes b = good; Put32(b, 0, 0xFFFFFFFF); return b; }},
      {"count beyond the lists", [&] { Bytes b = good; Put32(b, 0, 3); return b; }},
      {"count below the lists", [&] { Bytes b = good; Put32(b, 0, 1); return b; }},
      {"huge count", [&] { Bytes b = good; Put32(b, 0, 0x7FFFFFFF); return b; }},
      {"last size beyond the end", [&] { Bytes b = good; Put32(b, secondSize, static_cast<uint32_t>(second.size() + 1)); return b; }},
      {"negative size", [&] { Bytes b = good; Put32(b, secondSize, 0x80000000); return b; }},
      {"bytes after the last list", [&] { Bytes b = good; b.push_back(0); return b; }},
      {"list shorter than its header",
       [] { return Concat({Le32(1), Le32(15), Bytes(15, 0)}); }},
      {"empty lists", [] { return Concat({Le32(3), Le32(0), Le32(0), Le32(0)}); }},
  };
  for (const Case& c : cases) {
    const Bytes payload = c.Make();
    // The case name is attached to the failure message, so a case that does not throw can be
    // identified.
    EXPECT_THROW(SplitPeerPayload(payload), EReadError) << c.Name;
  }
  // Every proper prefix of the good stream must throw, from zero bytes up to one byte short.
  // std::span::first takes each prefix without copying.
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_THROW(SplitPeerPayload(std::span(good).first(length)), EReadError) << "cut at " << length;
}

}  // namespace

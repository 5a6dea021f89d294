/*
 * Tests the list of files a viewer window holds, and the manager that keeps several such lists.
 * They cover building items from a folder or a single file, matching names, natural-order sorting,
 * clearing, drawing icons, and writing lists to bytes or streams and reading them back. Many tests
 * work on real files in a throwaway folder that TTempFolder makes and removes. Others work on the
 * hand-built bytes of FixtureList with an icon from IcoFile. Reads are checked to keep the list's
 * own FListId apart from the id carried in the bytes, and a failed read is checked to keep the
 * items read before it.
 */
#include "app/window/QdFileList.h"

#include <shlwapi.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/base/ByteOrder.h"
#include "platform/base/Win32Str.h"
#include "tests/app/formats/FileListTestBytes.h"
#include "tests/image/IconTestBytes.h"

namespace {

// A fresh folder under the temporary folder, removed with its files afterwards.
class TTempFolder {
 public:
  // GetTempPathW gives a path ending in a backslash, so the name is appended directly.
  // CreateDirectoryW fails when the folder already exists, so n starts at the process id and is
  // bumped until a new folder is made: if kpfl1234 is taken, kpfl1235 is tried.
  TTempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    for (unsigned n = GetCurrentProcessId();; ++n) {
      FPath = ToString(base) + u"kpfl" + IntToStr(n);
      if (CreateDirectoryW(W(FPath), nullptr)) break;
    }
  }
  ~TTempFolder() { RemoveTree(FPath); }

  const String& Path() const { return FPath; }
  // CREATE_ALWAYS creates the file or truncates an existing one, then size 'x' bytes are written,
  // so the size checks see exactly that count. A size of 0 leaves an empty file. A name with a
  // backslash, such as "sub\\inner.txt", needs Folder("sub") first.
  String File(const String& name, size_t size = 0) const {
    const String path = FPath + u"\\" + name;
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    const std::vector<char> bytes(size, 'x');
    DWORD written = 0;
    if (size) WriteFile(h, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(h);
    return path;
  }
  String Folder(const String& name) const {
    const String path = FPath + u"\\" + name;
    CreateDirectoryW(W(path), nullptr);
    return path;
  }

 private:
  // Deletes depth first, because RemoveDirectoryW only removes an empty folder, which is why the
  // folder itself goes last.
  static void RemoveTree(const String& dir) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(W(dir + u"\\*"), &data);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const String name = ToString(data.cFileName);
        // Skipping "." and ".." keeps the recursion from walking into the folder itself or its
        // parent.
        if (name == u"." || name == u"..") continue;
        const String path = dir + u"\\" + name;
        // Clearing attributes such as read-only first keeps DeleteFileW and RemoveDirectoryW from
        // refusing the entry.
        SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileW(W(path));
      } while (FindNextFileW(h, &data));
      FindClose(h);
    }
    RemoveDirectoryW(W(dir));
  }
  String FPath;
};

// A one-entry 16-pixel icon whose colour the drawing test reads back as RGBColor(0, 0xFF, 0).
std::vector<uint8_t> GreenIco() { return IcoFile(1, {SolidEntry(16, 0x00FF00)}); }

std::vector<String> Names(const TQdFileList& list) {
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]->FDisplayName);
  return names;
}

// Only FFileName is set; every other field keeps the item's default.
std::unique_ptr<TQdFileItem> NamedItem(const String& name) {
  auto item = std::make_unique<TQdFileItem>();
  item->FFileName = name;
  return item;
}

// The list's bytes written into a memory stream, which stands at its end afterwards.
std::unique_ptr<TMemoryStream> StreamOfBytes(const std::vector<uint8_t>& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  // The guard avoids passing an empty vector's data pointer to WriteBuffer.
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return stream;
}

}  // namespace

TEST(QdFileList, FolderListsItsFilesInNaturalOrderWithHiddenOnesAndWithoutFolders) {
  TTempFolder dir;
  dir.File(u"b2.txt", 3);
  dir.File(u"b10.txt");
  dir.File(u"B1.TXT", 7);
  const String hidden = dir.File(u"h.dat");
  ASSERT_TRUE(SetFileAttributesW(W(hidden), FILE_ATTRIBUTE_HIDDEN));
  dir.Folder(u"sub");
  dir.File(u"sub\\inner.txt");

  TQdFileList list;
  list.FListId = 5;
  // This item does not survive, so AddItemsFromDirectory replaces the items, while the FListId set
  // just before stays 5.
  list.Add(NamedItem(u"old"));
  // A trailing backslash is passed, yet FSrcDir is stored without it.
  list.AddItemsFromDirectory(dir.Path() + u"\\");

  // The order is natural and ignores case: B1 < b2 < b10. The hidden file is listed, while the
  // folder "sub" and the file inside it are not.
  EXPECT_EQ(Names(list), (std::vector<String>{u"B1.TXT", u"b2.txt", u"b10.txt", u"h.dat"}));
  EXPECT_EQ(list.FSrcDir, dir.Path());
  EXPECT_EQ(list.FItemIndex, 0);
  EXPECT_EQ(list.FListId, 5);
  EXPECT_EQ(list[0]->FFileName, dir.Path() + u"\\B1.TXT");
  // The extension is lower-cased: "B1.TXT" gives ".txt".
  EXPECT_EQ(list[0]->FExt, u".txt");
  EXPECT_EQ(list[0]->FFileSize, 7);
  EXPECT_EQ(list[1]->FFileSize, 3);
  EXPECT_EQ(list[3]->FAttribute & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(list[3]->FAttribute, GetFileAttributesW(W(hidden)));
  EXPECT_EQ(list[0]->FFileType, -1);
  EXPECT_EQ(list[0]->FIconIndex, -1);
}

TEST(QdFileList, TimeStampIsTheLastWriteInLocalTime) {
  TTempFolder dir;
  const String path = dir.File(u"t.txt");
  // The fields are year, month, day of week, day, hour, minute, second and milliseconds, so this
  // is 17 May 2024, 08:30:15.250 UTC. SystemTimeToFileTime ignores the day of week.
  SYSTEMTIME utc = {2024, 5, 0, 17, 8, 30, 15, 250};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
  HANDLE h = CreateFileW(W(path), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);
  FILETIME localFt;
  SYSTEMTIME local;
  // The expected value is worked out in local time, so the test holds in any time zone. The wDay -
  // 17 term covers a shift across midnight: at UTC-9 the local time is 23:30 on the 16th, which
  // takes one day off.
  ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &localFt));
  ASSERT_TRUE(FileTimeToSystemTime(&localFt, &local));

  TQdFileList list;
  list.AddItemFromFileName(path);
  ASSERT_EQ(list.Count(), 1);
  // 2024-05-17 is day 45429 after 1899-12-30.
  const double want = 45429 + (local.wDay - 17) +
                      (local.wHour * 3600000.0 + local.wMinute * 60000.0 + local.wSecond * 1000.0 +
                       local.wMilliseconds) / 86400000.0;
  // FTimeStamp is a day count with a fraction. At UTC+2 the local time is 10:30:15.250, which is
  // 37815250 ms, or about 0.4377 of a day. The tolerance of 1e-8 day is below one millisecond, so
  // the milliseconds must match too.
  EXPECT_NEAR(list[0]->FTimeStamp, want, 1e-8);
}

TEST(QdFileList, EmptyFolderGivesAnEmptyListWithoutFolder) {
  TTempFolder dir;
  dir.Folder(u"only-a-folder");
  TQdFileList list;
  // These are set beforehand to show that a folder with no files resets FItemIndex to -1 and
  // FSrcDir to empty.
  list.FItemIndex = 3;
  list.FSrcDir = u"X:";
  list.AddItemsFromDirectory(dir.Path());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FSrcDir, u"");
  EXPECT_EQ(list.FItemIndex, -1);

  // A folder that does not exist also gives an empty list, with no throw.
  list.AddItemsFromDirectory(dir.Path() + u"\\missing");
  EXPECT_EQ(list.Count(), 0);
}

TEST(QdFileList, SingleFileKeepsTheNameAsPassedAndTheSpellingAsFound) {
  TTempFolder dir;
  dir.File(u"MixedCase.Txt", 4);
  TQdFileList list;
  list.FItemIndex = 0;
  list.Add(NamedItem(u"first"));
  // A missing file adds nothing, so only "first" is left.
  list.AddItemFromFileName(dir.Path() + u"\\nothing-here.txt");
  EXPECT_EQ(list.Count(), 1);

  const String asked = dir.Path() + u"\\MixedCase.Txt";
  // Unlike a folder load, this appends: the earlier item and FItemIndex 0 stay as they were.
  list.AddItemFromFileName(asked);
  ASSERT_EQ(list.Count(), 2);
  // FFileName keeps the exact string passed, while FDisplayName holds only the bare name.
  EXPECT_EQ(list[1]->FFileName, asked);
  EXPECT_EQ(list[1]->FDisplayName, u"MixedCase.Txt");
  EXPECT_EQ(list[1]->FExt, u".txt");
  EXPECT_EQ(list[1]->FFileSize, 4);
  EXPECT_EQ(list.FItemIndex, 0);
}

TEST(QdFileList, FileNamesMatchWithOnlyAsciiLettersFolded) {
  TQdFileList list;
  // The items sit at indexes 0 to 3: "A.TXT", a full-width capital "Ａ.txt", "a.txt" and "b.txt".
  for (const char16_t* name : {u"C:\\A.TXT", u"C:\\Ａ.txt", u"c:\\a.txt", u"C:\\b.txt"}) list.Add(NamedItem(name));
  struct Case {
    const char16_t* Name;
    int First;
    int Last;
  } cases[] = {
      {u"c:\\a.txt", 0, 2}, {u"C:\\A.txt", 0, 2}, {u"C:\\ａ.txt", -1, -1},
      {u"C:\\Ａ.TXT", 1, 1}, {u"C:\\B.TXT", 3, 3}, {u"C:\\c.txt", -1, -1},
  };
  // Only ASCII letters fold. "c:\\a.txt" matches 0 and 2. The full-width small "ａ" matches
  // nothing, and the full-width capital matches only item 1. IndexOfFileName gives the first
  // match, LastIndexOfFileName the last, and -1 stands for none.
  for (const Case& c : cases) {
    EXPECT_EQ(list.IndexOfFileName(c.Name), c.First) << ToUtf8(c.Name);
    EXPECT_EQ(list.LastIndexOfFileName(c.Name), c.Last) << ToUtf8(c.Name);
  }
}

TEST(QdFileList, SortUsesNaturalOrderOfTheFullPaths) {
  TQdFileList list;
  for (const char16_t* name : {u"d\\x10", u"d\\X9", u"c\\z", u"d\\x1"}) list.Add(NamedItem(name));
  // Sorting compares the whole FFileName, so "c\\z" comes before every "d\\" entry. Inside "d" the
  // numbers compare by value and case is ignored: x1 < X9 < x10.
  list.Sort();
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]->FFileName);
  EXPECT_EQ(names, (std::vector<String>{u"c\\z", u"d\\x1", u"d\\X9", u"d\\x10"}));
  // Only the sign counts here: 2 < 10 by value, B1 sorts below b2 with case ignored, and names
  // differing only in case give 0.
  EXPECT_LT(CompareFileNamesLogical(u"b2", u"b10"), 0);
  EXPECT_GT(CompareFileNamesLogical(u"b2", u"B1"), 0);
  EXPECT_EQ(CompareFileNamesLogical(u"abc", u"ABC"), 0);
}

// The comparison takes short cuts past what both names share; each pair must still come
// out as the shell orders the whole names, both ways round.
TEST(QdFileList, NaturalOrderAgreesWithTheShellOnWholeNames) {
  // The pairs cover leading zeros, numbers past 32 bits, superscript and full-width digits,
  // punctuation, accented and CJK letters, and folder parts against longer names.
  const char16_t* pairs[][2] = {
      {u"C:\\d\\file9.txt", u"C:\\d\\file10.txt"},
      {u"C:\\d\\file12.txt", u"C:\\d\\file1.txt"},
      {u"C:\\d\\file1a", u"C:\\d\\file1b"},
      {u"C:\\d\\file1", u"C:\\d\\file1a"},
      {u"C:\\d\\a01", u"C:\\d\\a1"},
      {u"C:\\d\\a001b", u"C:\\d\\a01c"},
      {u"C:\\d\\x1234567890", u"C:\\d\\x1234567891"},
      {u"C:\\d\\x99999999999", u"C:\\d\\x100000000000"},
      {u"C:\\d\\x4294967297", u"C:\\d\\x2"},
      {u"C:\\d\\n5\u00B2", u"C:\\d\\n4\u00B2"},
      {u"C:\\d\\n\uFF11" u"5", u"C:\\d\\n\uFF11" u"40"},
      {u"C:\\d\\n5\uFF11", u"C:\\d\\n40\uFF11"},
      {u"C:\\d\\file-5", u"C:\\d\\file-30"},
      {u"C:\\d\\a5", u"C:\\d\\ab"},
      {u"C:\\d\\B.txt", u"C:\\d\\a.txt"},
      {u"C:\\d\\_x", u"C:\\d\\-x"},
      {u"C:\\d\\b", u"C:\\d\\\u00E4"},
      {u"C:\\d10\\x", u"C:\\d9\\x"},
      {u"C:\\d10\\x", u"C:\\d10\\X"},
      {u"C:\\d\\sub\\2", u"C:\\d\\sub10"},
      {u"12", u"9"},
      {u"", u"0"},
      {u"same", u"same"},
      {u"\u5199\u771F10", u"\u5199\u771F9"},
  };
  // sign maps any result to -1, 0 or 1, because only the signs have to agree with StrCmpLogicalW
  // from shlwapi.
  auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const auto& pair : pairs) {
    // Each pair is compared both ways round, so the result must also flip sign when the names are
    // swapped.
    for (int swap = 0; swap < 2; ++swap) {
      const String a = pair[swap];
      const String b = pair[1 - swap];
      EXPECT_EQ(sign(CompareFileNamesLogical(a, b)), sign(StrCmpLogicalW(W(a), W(b))))
          << ToUtf8(a) << " <> " << ToUtf8(b);
    }
  }
}

TEST(QdFileList, ClearEmptiesAllButTheListId) {
  TQdFileList list;
  list.FListId = 12;
  list.FItemIndex = 0;
  list.FSrcDir = u"C:\\x";
  // A made-up handle that is only compared, never used, shows that Clear sets the field back to
  // null.
  list.FImageList = reinterpret_cast<HIMAGELIST>(uintptr_t{0x1234});
  list.Add(NamedItem(u"a"));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FListId, 12);
  EXPECT_EQ(list.FItemIndex, -1);
  EXPECT_EQ(list.FSrcDir, u"");
  EXPECT_EQ(list.FImageList, nullptr);
}

TEST(QdFileList, ResetViewedClearsEveryItem) {
  TQdFileList list;
  for (int i = 0; i < 3; ++i) {
    list.Add(NamedItem(u"n"));
    list[i]->ViewInfo.Viewed = true;
    list[i]->ViewInfo.Angle = 90;
  }
  // ResetViewed clears only Viewed; other view info, such as Angle, is kept.
  list.ResetViewed();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(list[i]->ViewInfo.Viewed);
    EXPECT_EQ(list[i]->ViewInfo.Angle, 90);
  }
}

TEST(QdFileList, HandBuiltListLoadsWithItsPictures) {
  const std::vector<uint8_t> bytes = FixtureList(GreenIco());
  TQdFileList list;
  list.FListId = 42;
  list.LoadFromStream(*StreamOfBytes(bytes));  // at its end: the whole stream

  // The FListId set before the load stays 42, while the 7 carried in the bytes is reported by
  // StreamListId.
  EXPECT_EQ(list.FListId, 42);
  EXPECT_EQ(list.StreamListId(), 7);
  EXPECT_EQ(list.FImageList, nullptr);
  EXPECT_EQ(list.FItemIndex, 1);
  EXPECT_EQ(list.FSrcDir, u"C:");
  ASSERT_EQ(list.Count(), 2);
  const TQdFileItem& a = *list[0];
  EXPECT_EQ(a.FFileName, kFixtureName1);
  EXPECT_TRUE(a.FIsTruncated);
  // The size lies above the signed 32-bit range and the icon index above the 16-bit range; both
  // come through whole.
  EXPECT_EQ(a.FFileSize, 3000000000);
  EXPECT_EQ(a.FTimeStamp, 45000.5);
  EXPECT_EQ(a.FIconIndex, 70000);
  EXPECT_EQ(a.ViewInfo.Angle, 270);
  ASSERT_EQ(a.FThumbnailBmp->Width(), 1);
  ASSERT_EQ(a.FThumbnailBmp->Height(), 1);
  EXPECT_EQ(a.FThumbnailBmp->ScanLine(0)[0], 0xFF);  // blue
  EXPECT_EQ(a.FThumbnailBmp->ScanLine(0)[2], 0x00);
  EXPECT_EQ(a.FIco->Width(), 16);
  // An item with no pictures in the bytes still gets picture objects, but empty ones.
  EXPECT_TRUE(list[1]->FThumbnailBmp->Empty());
  EXPECT_TRUE(list[1]->FIco->Empty());
  EXPECT_EQ(list[1]->FDisplayName, kFixtureDisplay2);

  // Written again and read back, the list gives the same bytes.
  const TFileListBytes once = list.SaveToBytes();
  TQdFileList again;
  // Saved bytes carry FListId, as the next stream test shows with 3 written and read back as
  // StreamListId. So again needs the same 42 for its output to match byte for byte.
  again.FListId = list.FListId;
  again.LoadFromBytes(once);
  EXPECT_EQ(again.SaveToBytes(), once);
  EXPECT_EQ(again[0]->FThumbnailBmp->Width(), 1);
}

// A large list answering a merge keeps its items without picture objects.
TEST(QdFileList, SavingItemsWithoutPicturesMakesNone) {
  TQdFileList list;
  for (int i = 0; i < 3; ++i) {
    auto item = std::make_unique<TQdFileItem>();
    item->FFileName = u"C:\\f" + IntToStr(i);
    list.Add(std::move(item));
  }
  list.SaveToBytes();
  TMemoryStream stream;
  list.SaveToStream(stream);
  for (int i = 0; i < 3; ++i) {
    // Made reports whether the picture object exists; neither save path creates it.
    EXPECT_FALSE(list[i]->FThumbnailBmp.Made()) << i;
    EXPECT_FALSE(list[i]->FIco.Made()) << i;
  }
}

TEST(QdFileList, StreamCarriesTheLow32BitsOfTheImageListAndReadsItAsNone) {
  TQdFileList list;
  list.FListId = 3;
  list.FImageList = reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(0x1122334455667788ULL));
  list.FSrcDir = u"D:\\写真";
  TMemoryStream stream;
  const uint8_t lead[] = {0xAA};
  // The lead byte shows that SaveToStream writes from the current position and that LoadFromStream
  // reads from wherever the position is set.
  stream.WriteBuffer(lead, 1);
  list.SaveToStream(stream);
  const std::vector<uint8_t>& bytes = stream.Bytes();
  // 1 lead byte, 16 fixed bytes, and 2 bytes per UTF-16 unit of FSrcDir. "D:\\写真" has 5 units,
  // giving 27 bytes with no items.
  ASSERT_EQ(bytes.size(), 1 + 16 + 2 * list.FSrcDir.size());
  // The image list sits 8 bytes into the list, little-endian, and only its low word is written:
  // 0x1122334455667788 is stored as 0x55667788.
  const uint32_t imageList = Bytes::Le32(&bytes[1 + 8]);
  EXPECT_EQ(imageList, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list.FImageList)));

  stream.SetPosition(1);
  TQdFileList read;
  // A non-null value set before the read shows that the read sets the field to null rather than
  // keeping it.
  read.FImageList = reinterpret_cast<HIMAGELIST>(uintptr_t{0x55});
  read.LoadFromStream(stream);
  EXPECT_EQ(read.FImageList, nullptr);
  // A fresh list's FListId of -1 is left alone by the load.
  EXPECT_EQ(read.FListId, -1);
  EXPECT_EQ(read.StreamListId(), 3);
  EXPECT_EQ(read.FSrcDir, list.FSrcDir);
  EXPECT_EQ(read.Count(), 0);
}

TEST(QdFileList, ItemIndexTheItemsDoNotHoldReadsAsNone) {
  for (int32_t index : {-5, -1, 0, 1, 2, 100}) {
    std::vector<uint8_t> bytes = FixtureList(GreenIco());
    TFixtureBytes patch;
    patch.U32(static_cast<uint32_t>(index));
    // Bytes 4 to 7 of the fixture hold the item index, which is overwritten here with each test
    // value.
    std::copy(patch.Bytes.begin(), patch.Bytes.end(), bytes.begin() + 4);
    TQdFileList list;
    // This item stays in front of the two read from the bytes, so LoadFromBytes appends.
    list.Add(NamedItem(u"front"));
    list.LoadFromBytes(bytes);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->FFileName, u"front");
    // The limit is the full count of 3, including "front". Index 2 is kept, while -5 and 100 read
    // as -1.
    EXPECT_EQ(list.FItemIndex, index >= -1 && index < 3 ? index : -1) << index;
  }
}

TEST(QdFileList, UnreadablePictureFailsAfterTheItemsBefore) {
  struct Case {
    const char* Name;
    std::function<void(TFixtureBytes&)> Property;
  } cases[] = {
      {"bitmap", [](TFixtureBytes& b) { b.Name("ThumbnailBmp.Data").U8(10).U32(12).U32(8).Raw("BMxxxxxx"); }},
      {"icon", [](TFixtureBytes& b) { b.Name("Ico.Data").U8(10).U32(6).U16(0).U16(1).U16(5); }},
  };
  for (const Case& c : cases) {
    TFixtureBytes b;
    // The second word is the item index, 1, which points at the item whose picture fails.
    b.U32(1).U32(1).U32(0).U32(0);
    // The first item is read without trouble; the record started next carries the bad picture.
    FixtureItem2(b);
    b.RecordStart();
    c.Property(b);
    b.U8(0).U8(0);
    InitialViewInfo(b);
    TQdFileList list;
    try {
      list.LoadFromBytes(b.Bytes);
      // Getting here means the read did not throw.
      ADD_FAILURE() << c.Name << " read";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
    // The item read before the failure stays in the list.
    EXPECT_EQ(list.Count(), 1) << c.Name;
    EXPECT_EQ(list.FItemIndex, -1) << c.Name;  // item 1 never arrived
  }
}

TEST(QdFileList, TwoListsThroughOneLoadFail) {
  TQdFileList source;
  source.LoadFromBytes(FixtureList(GreenIco()));
  TFileListBytes two = source.SaveToBytes();
  const TFileListBytes one = two;
  // A second copy of the list's bytes follows straight after the first.
  two.insert(two.end(), one.begin(), one.end());
  TQdFileList list;
  EXPECT_THROW(list.LoadFromStream(*StreamOfBytes(two)), EReadError);
  // The read throws, yet the 2 items of the first list stay.
  EXPECT_EQ(list.Count(), 2);
}

TEST(QdFileList, DrawSysIcoDrawsTheOwnIconOrTheImageListEntry) {
  TQdFileList list;
  list.Add(NamedItem(u"a.ico"));
  // An upper-case ".ICO" extension together with a loaded FIco makes item 0 draw its own icon.
  // Item 1 draws entry 0 of FImageList instead.
  list[0]->FExt = u".ICO";
  TMemoryStream ico;
  const std::vector<uint8_t> icoBytes = GreenIco();
  ico.LoadFromBytes(icoBytes.data(), icoBytes.size());
  ico.SetPosition(0);
  list[0]->FIco->LoadFromStream(ico);

  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  TIcon red;
  TMemoryStream redIco;
  const std::vector<uint8_t> redBytes = IcoFile(1, {SolidEntry(16, 0xFF0000)});
  redIco.LoadFromBytes(redBytes.data(), redBytes.size());
  redIco.SetPosition(0);
  red.LoadFromStream(redIco);
  ASSERT_EQ(ImageList_AddIcon(images, red.Handle()), 0);
  list.FImageList = images;
  list.Add(NamedItem(u"b.txt"));
  list[1]->FExt = u".txt";
  list[1]->FIconIndex = 0;

  TBitmap target(40, 40);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect(Rect(0, 0, 40, 40));
  list.DrawSysIco(target.Canvas(), Rect(2, 3, 10, 10), 0);
  list.DrawSysIco(target.Canvas(), Rect(20, 20, 30, 30), 1);
  EXPECT_EQ(target.Canvas().Pixel(2, 3), RGBColor(0, 0xFF, 0));
  // The 16-pixel icon is drawn from the rectangle's top-left at its own size, so it reaches (2+15,
  // 3+15) even though the rectangle ends at 10.
  EXPECT_EQ(target.Canvas().Pixel(17, 18), RGBColor(0, 0xFF, 0));  // own size, not the rectangle's
  EXPECT_EQ(target.Canvas().Pixel(1, 3), clWhite);
  EXPECT_EQ(target.Canvas().Pixel(20, 20), RGBColor(0xFF, 0, 0));
  // The image list entry also covers 16 pixels, 20 through 35, so pixel 36 stays white.
  EXPECT_EQ(target.Canvas().Pixel(35, 35), RGBColor(0xFF, 0, 0));
  EXPECT_EQ(target.Canvas().Pixel(36, 36), clWhite);
  ImageList_Destroy(images);
}

TEST(QdFileList, AssignItemCopiesEveryField) {
  TQdFileList source;
  source.LoadFromBytes(FixtureList(GreenIco()));
  TQdFileItem copy;
  copy.AssignItem(*source[0]);
  EXPECT_EQ(copy.ToData().ThumbnailBmp, source[0]->ToData().ThumbnailBmp);
  TQdFileList one, other;
  one.Add(std::make_unique<TQdFileItem>());
  // Copying the copy gives the same saved bytes as copying straight from the source, so no field
  // is lost along the way.
  one[0]->AssignItem(copy);
  other.Add(std::make_unique<TQdFileItem>());
  other[0]->AssignItem(*source[0]);
  EXPECT_EQ(one.SaveToBytes(), other.SaveToBytes());
  // Assigning an item with no pictures empties the pictures copy already held.
  copy.AssignItem(*source[1]);
  EXPECT_TRUE(copy.FThumbnailBmp->Empty());
  EXPECT_TRUE(copy.FIco->Empty());
}

TEST(QdFileListManager, ListsByIdAndEmptyOnesRemoved) {
  TQdFileListManager manager;
  auto make = [](int32_t id, int items) {
    auto list = std::make_unique<TQdFileList>();
    list->FListId = id;
    for (int i = 0; i < items; ++i) list->Add(NamedItem(u"f"));
    return list;
  };
  manager.Add(make(4, 0));
  EXPECT_EQ(manager.Count(), 1);
  manager.RemoveEmptyList();
  EXPECT_EQ(manager.Count(), 0);

  manager.Add(make(1, 0));
  manager.Add(make(2, 2));
  manager.Add(make(3, 0));
  manager.Add(make(2, 1));
  // Id 2 is held by the lists at indexes 1 and 3; the first one is answered.
  EXPECT_EQ(manager.IndexOfListId(2), 1);
  EXPECT_EQ(manager.IndexOfListId(9), -1);
  // Lists 1 and 3 have no items and are dropped, leaving the two lists with id 2 in their order.
  manager.RemoveEmptyList();
  ASSERT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager[0]->Count(), 2);
  EXPECT_EQ(manager[1]->Count(), 1);
  // Remove takes the list itself; afterwards the remaining id-2 list is found at index 0.
  manager.Remove(manager[0]);
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(manager.IndexOfListId(2), 0);
}

TEST(QdFileListManager, PayloadCarriesEveryListAndReadsBackWithoutTheSendersIds) {
  TQdFileListManager manager;
  auto full = std::make_unique<TQdFileList>();
  full->LoadFromBytes(FixtureList(GreenIco()));
  full->FListId = 8;
  manager.Add(std::make_unique<TQdFileList>());
  manager[0]->FListId = 6;
  manager[0]->FSrcDir = u"E:";
  manager.Add(std::move(full));

  TMemoryStream stream;
  manager.SaveToStream(stream);
  stream.SetPosition(0);
  std::vector<std::unique_ptr<TQdFileList>> lists;
  // One new list is added to lists for each list in the payload, in the order they were saved.
  ReadFileListManagerStream(stream, lists);
  ASSERT_EQ(lists.size(), 2u);
  // The reader keeps -1 as FListId, and the sender's 6 is reported by StreamListId.
  EXPECT_EQ(lists[0]->FListId, -1);
  EXPECT_EQ(lists[0]->StreamListId(), 6);
  EXPECT_EQ(lists[0]->FSrcDir, u"E:");
  EXPECT_EQ(lists[1]->StreamListId(), 8);
  // Sizes are compared, not bytes, because the read list saves its FListId of -1 where manager[1]
  // saves 8.
  EXPECT_EQ(lists[1]->SaveToBytes().size(), manager[1]->SaveToBytes().size());
  EXPECT_EQ(lists[1]->Count(), 2);

  // A payload cut inside its second list keeps the first.
  std::vector<uint8_t> cut = stream.Bytes();
  // Dropping the last 10 bytes cuts the payload inside its second list.
  cut.resize(cut.size() - 10);
  lists.clear();
  EXPECT_THROW(ReadFileListManagerStream(*StreamOfBytes(cut), lists), EReadError);
  // The first list, read in full before the failure, stays in the vector.
  EXPECT_EQ(lists.size(), 1u);
}

/*
 * Tests TQdCachedFileStream, a file stream with a one-block read cache. It also tests the
 * mode-word translation and long-path naming that the stream relies on. Each test uses real files
 * in a fresh temporary folder. The helpers open the same files through their own handles with full
 * sharing, so a test can rewrite bytes behind the stream and tell cached reads from fresh ones by
 * which pattern version comes back. Most cache tests follow one order: create the file, open the
 * stream, read to fill the cache, overwrite the file with a new version, then read again at chosen
 * offsets. A second process, started from this same test binary, checks what another program may
 * do while the stream holds the file open.
 */
#include "QdUnits/views/QdCachedFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "QdUnits/views/QdBinaryViewSearch.h"
#include "platform/base/Win32Str.h"

namespace {

// Read-only with no sharing denied, so the fixture's own writers can still open the file while the
// stream has it.
constexpr uint16_t kViewMode = fmOpenRead | fmShareDenyNone;  // what the viewer passes
// Block size in bytes for most tests; the block boundaries expected below, such as 16384 and 100 +
// 16384 = 16484, follow from it.
constexpr int32_t kCache = 16384;

using Bytes = std::vector<uint8_t>;

// Every version differs from the others at every offset, so a stale byte shows.
uint8_t PatternByte(size_t i, int version) {
  // At one offset, two versions differ by 101 times their difference modulo 256, which is nonzero
  // for versions less than 256 apart. For example, offset 300 gives 9301 mod 256 = 85 in version 0
  // and 186 in version 1.
  return static_cast<uint8_t>(i * 31 + (i >> 8) + version * 101);
}

Bytes Pattern(size_t size, int version = 0) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = PatternByte(i, version);
  return b;
}

String Extended(const String& path) { return u"\\\\?\\" + path; }

// The fixture's own file access; it opens with full sharing, as another program would.
void WriteAt(const String& path, int64_t offset, const Bytes& bytes, DWORD disposition = OPEN_EXISTING) {
  // Read and write sharing lets this open succeed while a stream that shares both holds the file;
  // a failed ASSERT only returns from this helper, not from the calling test.
  HANDLE h = CreateFileW(W(Extended(path)), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << ToUtf8(path);
  LARGE_INTEGER to;
  to.QuadPart = offset;
  DWORD written = 0;
  BOOL ok = SetFilePointerEx(h, to, nullptr, FILE_BEGIN) &&
            (bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  // The handle is closed before asserting, so a failure does not leak it.
  CloseHandle(h);
  ASSERT_TRUE(ok);
  ASSERT_EQ(written, bytes.size());
}

// CREATE_ALWAYS truncates an existing file, so each call replaces the whole content.
void CreateWith(const String& path, const Bytes& bytes) { WriteAt(path, 0, bytes, CREATE_ALWAYS); }

Bytes ReadAll(const String& path) {
  HANDLE h = CreateFileW(W(Extended(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that cannot be opened reads as empty.
  if (h == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  Bytes b(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!b.empty()) ReadFile(h, b.data(), static_cast<DWORD>(b.size()), &got, nullptr);
  CloseHandle(h);
  // Trims to what ReadFile returned, which stays 0 if the read failed.
  b.resize(got);
  return b;
}

// Lets a test prove that a read-only stream leaves the modification time alone; if the call fails,
// the zeroed data yields a zero time.
FILETIME LastWriteTime(const String& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(W(Extended(path)), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// Deletes files and recurses into subfolders, then removes the emptied folder; skipping the dot
// entries keeps it from recursing into itself or its parent.
void RemoveTree(const String& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW(W(Extended(dir + u"\\*")), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      String name = ToString(fd.cFileName);
      if (name == u"." || name == u"..") continue;
      String child = dir + u"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileW(W(Extended(child)));
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  RemoveDirectoryW(W(Extended(dir)));
}

// Drops the trailing backslash that GetTempPathW returns, so callers join with their own
// separator.
String TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  String s = ToString(buf, n);
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

class CachedFileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus tick count keeps parallel or repeated runs from sharing a folder.
    FDir = TempFolder() + u"\\kp_cfs_" + IntToStr(GetCurrentProcessId()) + u"_" + IntToStr(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(W(FDir), nullptr));
  }
  void TearDown() override { RemoveTree(FDir); }

  String PathOf(const String& name) const { return FDir + u"\\" + name; }

  String FDir;
};

// The result is cut to the count Read reports, so short reads near the end show as shorter
// vectors.
Bytes ReadAt(TStream& s, int64_t pos, int32_t count) {
  Bytes b(static_cast<size_t>(count));
  s.Seek(pos, TSeekOrigin::soBeginning);
  b.resize(static_cast<size_t>(s.Read(b.data(), count)));
  return b;
}

Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

// Returns the message of an EQdCachedFileStreamError; any other exception escapes and fails the
// test, and no exception gives a marker that matches no expected message.
String ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EQdCachedFileStreamError& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

// --- mode word and long-path names ----------------------------------------------------------

TEST(CachedFileStreamModeTest, TranslatesModeWords) {
  // The table pins these rules: fmCreate always gives read-write access and no sharing, even with
  // fmShareDenyNone. Share values above the defined ones, such as 0x50 and 0xF0, grant read and
  // write sharing. Compat and exclusive both grant none.
  const DWORD RW = GENERIC_READ | GENERIC_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
  struct Case {
    uint16_t mode;
    DWORD access, share, creation;
  } cases[] = {
      {fmCreate, RW, 0, CREATE_ALWAYS},
      {fmCreate | fmShareDenyNone, RW, 0, CREATE_ALWAYS},
      {fmOpenRead | fmShareDenyNone, GENERIC_READ, SRW, OPEN_EXISTING},
      {fmOpenRead | fmShareCompat, GENERIC_READ, 0, OPEN_EXISTING},
      {fmOpenRead | fmShareExclusive, GENERIC_READ, 0, OPEN_EXISTING},
      {fmOpenWrite | fmShareDenyWrite, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING},
      {fmOpenReadWrite | fmShareDenyRead, RW, FILE_SHARE_WRITE, OPEN_EXISTING},
      {fmOpenReadWrite | 0x50, RW, SRW, OPEN_EXISTING},
      {fmOpenRead | 0xF0, GENERIC_READ, SRW, OPEN_EXISTING},
      {0x0003, GENERIC_READ, 0, OPEN_EXISTING},  // undefined access bits: read only
  };
  for (const Case& c : cases) {
    TQdFileOpenFlags f = TranslateFileMode(c.mode);
    EXPECT_EQ(f.Access, c.access) << std::hex << c.mode;
    EXPECT_EQ(f.Share, c.share) << std::hex << c.mode;
    EXPECT_EQ(f.Creation, c.creation) << std::hex << c.mode;
    // Delete sharing is never granted, which OtherProgramsMayWriteButNotDeleteOrRename relies on.
    EXPECT_EQ(f.Share & FILE_SHARE_DELETE, 0u);
  }
}

TEST(CachedFileStreamPathTest, MakesLongPathNames) {
  struct Case {
    String in, out;
  } cases[] = {
      {u"\\\\server\\share\\file.txt", u"\\\\?\\UNC\\server\\share\\file.txt"},
      {u"\\\\server\\share\\*.t?t", u"\\\\?\\UNC\\server\\share\\*.t?t"},  // wildcards allowed
      {u"\\\\s", u"\\\\?\\UNC\\s"},
      {u"C:\\dir\\file.txt", u"\\\\?\\C:\\dir\\file.txt"},
      {u"C:file.txt", u"\\\\?\\C:file.txt"},
      {u"\\\\ser|ver\\share\\f", u"\\\\?\\\\\\ser|ver\\share\\f"},  // not a valid UNC name
      {u"\\\\", u"\\\\?\\\\\\"},
      {u"\\\\?\\C:\\x.txt", u"\\\\?\\C:\\x.txt"},                        // already extended
      {u"\\\\?\\UNC\\srv\\sh\\x", u"\\\\?\\UNC\\srv\\sh\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(MakeLongPathName(c.in)), ToUtf8(c.out)) << ToUtf8(c.in);
}

TEST(CachedFileStreamPathTest, BareNameIsExpandedAgainstCurrentFolder) {
  wchar_t cwd[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, cwd);
  String folder = ToString(cwd, n);
  // GetCurrentDirectoryW adds a trailing backslash only at a drive root, so one is appended only
  // when absent.
  if (folder.back() != u'\\') folder += u'\\';
  EXPECT_EQ(ToUtf8(MakeLongPathName(u"bare.bin")), ToUtf8(u"\\\\?\\" + folder + u"bare.bin"));
}

// --- opening ---------------------------------------------------------------------------------

TEST_F(CachedFileStreamTest, MissingFileRaisesWithTheGivenName) {
  String name = PathOf(u"missing.bin");
  // The message carries the name exactly as passed, not its extended form.
  EXPECT_EQ(ToUtf8(ErrorOf([&] { TQdCachedFileStream s(name, kViewMode, kCache); })),
            ToUtf8(u"Cannot open file: " + name));
  // An empty name also fails to open and leaves nothing after the prefix.
  EXPECT_EQ(ToUtf8(ErrorOf([&] { TQdCachedFileStream s(u"", kViewMode, kCache); })), "Cannot open file: ");
  String percent = PathOf(u"50%d%s.bin");  // a name is never taken for a pattern
  EXPECT_EQ(ToUtf8(ErrorOf([&] { TQdCachedFileStream s(percent, kViewMode, kCache); })),
            ToUtf8(u"Cannot open file: " + percent));
}

TEST_F(CachedFileStreamTest, OpensABareNameInTheCurrentFolder) {
  CreateWith(PathOf(u"bare.bin"), Pattern(10));
  wchar_t old[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, old);
  ASSERT_TRUE(SetCurrentDirectoryW(W(FDir)));
  int64_t size = -1;
  // The constructor may throw; catching everything lets the working folder be restored before the
  // check, and size stays -1 if opening failed.
  try {
    TQdCachedFileStream s(u"bare.bin", kViewMode, kCache);
    size = s.Size();
  } catch (...) {
  }
  SetCurrentDirectoryW(old);
  EXPECT_EQ(size, 10);
}

TEST_F(CachedFileStreamTest, OpensPathsBeyond260Characters) {
  String dir = FDir;
  // Each pass adds 22 characters and creates the folder through the extended form, since plain
  // names stop working past MAX_PATH.
  while (dir.size() < 300) {
    dir += u"\\deep_folder_0123456789";
    ASSERT_TRUE(CreateDirectoryW(W(Extended(dir)), nullptr));
  }
  String name = dir + u"\\long.bin";
  ASSERT_GT(name.size(), 260u);
  Bytes content = Pattern(50000);
  CreateWith(name, content);

  TQdCachedFileStream s(name, kViewMode, kCache);
  EXPECT_EQ(s.Size(), 50000);
  EXPECT_EQ(ReadAt(s, 0, 50000), content);
  // A missing file under such a long path still reports the plain name it was given.
  EXPECT_EQ(ToUtf8(ErrorOf([&] { TQdCachedFileStream m(dir + u"\\none.bin", kViewMode, kCache); })),
            ToUtf8(u"Cannot open file: " + dir + u"\\none.bin"));
}

// --- reading ---------------------------------------------------------------------------------

TEST_F(CachedFileStreamTest, NonPositiveCountReadsNothing) {
  CreateWith(PathOf(u"f.bin"), Pattern(100));
  TQdCachedFileStream s(PathOf(u"f.bin"), kViewMode, kCache);
  s.Seek(7, TSeekOrigin::soBeginning);
  uint8_t buf[4] = {};
  // Zero, negative and the most negative count all return 0 without moving the position.
  for (int32_t count : {0, -1, INT32_MIN}) {
    EXPECT_EQ(s.Read(buf, count), 0) << count;
    EXPECT_EQ(s.Position(), 7);
  }
}

TEST_F(CachedFileStreamTest, EmptyFileReadsNothing) {
  CreateWith(PathOf(u"empty.bin"), {});
  TQdCachedFileStream s(PathOf(u"empty.bin"), kViewMode, kCache);
  EXPECT_EQ(s.Size(), 0);
  uint8_t buf[16];
  EXPECT_EQ(s.Read(buf, 16), 0);
  EXPECT_EQ(s.Read(buf, 16), 0);
  EXPECT_EQ(s.Position(), 0);
  // ReadBuffer demands the full count, so a short read of an empty file raises.
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
}

TEST_F(CachedFileStreamTest, ReadAtTheTailStopsAtTheEnd) {
  Bytes content = Pattern(1000);
  CreateWith(PathOf(u"f.bin"), content);
  TQdCachedFileStream s(PathOf(u"f.bin"), kViewMode, kCache);
  // 1000 - 4 = 996, leaving 4 bytes for a request of 10.
  s.Seek(-4, TSeekOrigin::soEnd);
  uint8_t buf[10];
  EXPECT_EQ(s.Read(buf, 10), 4);
  EXPECT_EQ(Bytes(buf, buf + 4), Slice(content, 996, 1000));
  EXPECT_EQ(s.Position(), 1000);
  EXPECT_EQ(s.Read(buf, 10), 0);
  EXPECT_EQ(s.Position(), 1000);
}

TEST_F(CachedFileStreamTest, SeekBeyondTheEndIsAcceptedAndReadsNothing) {
  CreateWith(PathOf(u"f.bin"), Pattern(1000));
  TQdCachedFileStream s(PathOf(u"f.bin"), kViewMode, kCache);
  // 1000 + 100 = 1100 is kept although no byte is there; -1090 brings the position back to 10,
  // where reads work again.
  EXPECT_EQ(s.Seek(100, TSeekOrigin::soEnd), 1100);
  uint8_t buf[10];
  EXPECT_EQ(s.Read(buf, 10), 0);
  EXPECT_EQ(s.Position(), 1100);
  EXPECT_EQ(s.Seek(-1090, TSeekOrigin::soCurrent), 10);
  EXPECT_EQ(s.Read(buf, 10), 10);
}

TEST_F(CachedFileStreamTest, ReadBelowZeroRaisesWithTheFileName) {
  String name = PathOf(u"f.bin");
  CreateWith(name, Pattern(1000));
  TQdCachedFileStream s(name, kViewMode, kCache);
  // Seek accepts a negative position; only Read fails, when it hands that position to the system.
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soBeginning), -1);
  uint8_t buf[10];
  EXPECT_EQ(ToUtf8(ErrorOf([&] { s.Read(buf, 10); })), ToUtf8(u"SetFilePointerEx failed: " + name));
  // Far positions wrap instead of overflowing, and land below 0 again.
  s.Seek(INT64_MAX, TSeekOrigin::soBeginning);
  // INT64_MAX + 2 wraps to INT64_MIN + 1.
  EXPECT_EQ(s.Seek(2, TSeekOrigin::soCurrent), INT64_MIN + 1);
  EXPECT_EQ(ToUtf8(ErrorOf([&] { s.Read(buf, 10); })), ToUtf8(u"SetFilePointerEx failed: " + name));
  // The stream still works afterwards.
  EXPECT_EQ(ReadAt(s, 0, 10), Pattern(10));
}

// The cache is observed from outside: bytes changed behind the stream's back still read old
// while they are cached, and new once the stream refills.
TEST_F(CachedFileStreamTest, ReadAcrossBlocksKeepsTheLastBlock) {
  String name = PathOf(u"f.bin");
  Bytes v1 = Pattern(30000, 1);
  CreateWith(name, v1);
  TQdCachedFileStream s(name, kViewMode, kCache);
  Bytes got(20000);
  // Fills [0, 16384), then [16384, 32768), which the 30000-byte file cuts to [16384, 30000).
  EXPECT_EQ(s.Read(got.data(), 20000), 20000);
  EXPECT_EQ(got, Slice(v1, 0, 20000));
  EXPECT_EQ(s.Position(), 20000);

  Bytes v2 = Pattern(30000, 2);
  WriteAt(name, 0, v2);
  EXPECT_EQ(ReadAt(s, 20000, 10000), Slice(v1, 20000, 30000));  // [16384, 30000) is cached
  EXPECT_EQ(ReadAt(s, 16384, 1), Slice(v1, 16384, 16385));
  EXPECT_EQ(ReadAt(s, 16383, 1), Slice(v2, 16383, 16384));      // just before it: a refill
}

TEST_F(CachedFileStreamTest, MissBeforeTheBlockRefillsFromThePosition) {
  String name = PathOf(u"f.bin");
  CreateWith(name, Pattern(40000, 1));
  TQdCachedFileStream s(name, kViewMode, kCache);
  // Caches [200, 16584).
  EXPECT_EQ(ReadAt(s, 200, 1), Slice(Pattern(40000, 1), 200, 201));

  Bytes v2 = Pattern(40000, 2);
  WriteAt(name, 0, v2);
  // 100 lies before the cached block, so this refills from 100 and sees v2.
  EXPECT_EQ(ReadAt(s, 100, 1), Slice(v2, 100, 101));

  Bytes v3 = Pattern(40000, 3);
  WriteAt(name, 0, v3);
  EXPECT_EQ(ReadAt(s, 16483, 1), Slice(v2, 16483, 16484));  // block [100, 16484)
  EXPECT_EQ(ReadAt(s, 16484, 1), Slice(v3, 16484, 16485));
}

TEST_F(CachedFileStreamTest, SmallCacheStillDeliversEveryByte) {
  Bytes content = Pattern(1000);
  CreateWith(PathOf(u"f.bin"), content);
  // A block size of 1, 7, zero or a negative number must still return every requested byte.
  for (int32_t cache : {1, 7, 0, -5}) {
    TQdCachedFileStream s(PathOf(u"f.bin"), kViewMode, cache);
    EXPECT_EQ(ReadAt(s, 3, 997), Slice(content, 3, 1000)) << cache;
  }
}

// Large reads skip the cache for their whole blocks, yet deliver what reading block by
// block would: the bytes, and the rest's block left in the cache.
TEST_F(CachedFileStreamTest, LargeReadLeavesItsLastBlockCached) {
  String name = PathOf(u"f.bin");
  Bytes v1 = Pattern(70000, 1);
  CreateWith(name, v1);
  TQdCachedFileStream s(name, kViewMode, kCache);
  EXPECT_EQ(ReadAt(s, 7, 2 * kCache), Slice(v1, 7, 7 + 2 * kCache));
  EXPECT_EQ(ReadAt(s, 70000 - kCache, 2 * kCache), Slice(v1, 70000 - kCache, 70000));  // cut by the end
  // Three whole blocks from 5 end at 49157, and the last 100 bytes come from the block that starts
  // there.
  EXPECT_EQ(ReadAt(s, 5, 3 * kCache + 100), Slice(v1, 5, 5 + 3 * kCache + 100));
  EXPECT_EQ(s.Position(), 5 + 3 * kCache + 100);

  WriteAt(name, 0, Pattern(70000, 2));
  const int64_t block = 5 + 3 * kCache;  // the last block read: [block, block + kCache)
  // After the rewrite, both ends of [49157, 65541) still read v1 while the byte before reads v2,
  // so the blocks lie where steps of kCache from 5 would put them.
  EXPECT_EQ(ReadAt(s, block + kCache - 1, 1), Slice(v1, block + kCache - 1, block + kCache));
  EXPECT_EQ(ReadAt(s, block, 1), Slice(v1, block, block + 1));
  EXPECT_EQ(ReadAt(s, block - 1, 1), Slice(Pattern(70000, 2), block - 1, block));
}

TEST_F(CachedFileStreamTest, LargeReadTakesTheCachedBytesFirstAndNoStaleOnesLater) {
  String name = PathOf(u"f.bin");
  CreateWith(name, Pattern(70000, 1));
  TQdCachedFileStream s(name, kViewMode, kCache);
  ReadAt(s, 100, 1);  // caches [100, 16484)
  Bytes v2 = Pattern(70000, 2);
  WriteAt(name, 0, v2);
  Bytes expected = Slice(Pattern(70000, 1), 200, 16484);
  Bytes rest = Slice(v2, 16484, 40200);
  expected.insert(expected.end(), rest.begin(), rest.end());
  // Bytes up to 16484 come from the stale cached v1 block, the rest freshly from v2.
  EXPECT_EQ(ReadAt(s, 200, 40000), expected);

  // A block cached further on is not taken when a large read from before it reaches it.
  ReadAt(s, 45000, 1);  // caches [45000, 61384) of v2
  Bytes v3 = Pattern(70000, 3);
  WriteAt(name, 0, v3);
  // All 60000 bytes are v3, so the v2 block at 45000 was not used for its overlap with this read.
  EXPECT_EQ(ReadAt(s, 0, 60000), Slice(v3, 0, 60000));
}

// The hex view's searches read far more than a cache block at a time through the stream.
TEST_F(CachedFileStreamTest, SearchesFindEveryMatchAcrossTheBlocksOfCacheAndSearch) {
  // The file spans a little over two search blocks, so matches can sit on search-block edges as
  // well as cache-block edges.
  const int64_t block = kQdSearchBlockSize;
  const TBytes hex = ParseHexPattern(u"DE AD BE EF 00 7F");
  const TBytes text = EncodeTextPattern(u"検索語", qcsUTF8);
  ASSERT_EQ(hex.size(), 6u);
  ASSERT_EQ(text.size(), 9u);
  Bytes content(static_cast<size_t>(2 * block + 5000));
  uint32_t x = 7;
  // A linear congruential generator fills the file with the top byte of each state; these bytes
  // may form extra matches, which the std::search pass also records.
  for (uint8_t& b : content) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const int64_t size = static_cast<int64_t>(content.size());
  // Across the search's blocks, the cache's and the ends, none overlapping another.
  const int64_t cache = kCache;
  ASSERT_GT(size - 15, 2 * block + 2000 + 6);
  // cache - 2 for the 9-byte text and 2 * cache - 1 for the 6-byte pattern straddle a cache
  // boundary; block - 3 and 2 * block - 2 straddle search blocks; 0, size - 9 and size - 15 touch
  // the file's ends.
  for (int64_t at : {int64_t(0), cache - 2, 3 * cache - 5, block - 3, block + cache - 1, size - 9})
    std::copy(text.begin(), text.end(), content.begin() + at);
  for (int64_t at : {int64_t(9), 2 * cache - 1, block - 40, 2 * block - 2, 2 * block + 2000, size - 15})
    std::copy(hex.begin(), hex.end(), content.begin() + at);
  String name = PathOf(u"search.bin");
  CreateWith(name, content);
  TQdCachedFileStream s(name, kViewMode, kCache);

  for (const TBytes& pattern : {hex, text}) {
    std::vector<int64_t> matches;
    for (auto it = content.begin(); (it = std::search(it, content.end(), pattern.begin(), pattern.end())) != content.end(); ++it)
      matches.push_back(it - content.begin());
    // At least the six planted matches; random bytes may add more.
    ASSERT_GE(matches.size(), 6u);
    // Forward from each match and from just after it; backward from just after it and from it.
    for (size_t k = 0; k < matches.size(); ++k) {
      const int64_t at = matches[k];
      const int64_t next = k + 1 < matches.size() ? matches[k + 1] : -1;
      const int64_t previous = k > 0 ? matches[k - 1] : -1;
      // SearchForward is expected to find the first match starting at or after its start, and
      // SearchBackward the last match starting before it, with -1 for none.
      EXPECT_EQ(SearchForward(s, size, at, pattern), at) << at;
      EXPECT_EQ(SearchForward(s, size, at + 1, pattern), next) << at;
      EXPECT_EQ(SearchBackward(s, size, at + 1, pattern), at) << at;
      EXPECT_EQ(SearchBackward(s, size, at, pattern), previous) << at;
    }
    EXPECT_EQ(SearchBackward(s, size, size, pattern), matches.back());
  }
  // Differs from the planted pattern only in its last byte.
  const TBytes absent = ParseHexPattern(u"DE AD BE EF 00 7E");
  EXPECT_EQ(SearchForward(s, size, 0, absent), -1);
  EXPECT_EQ(SearchBackward(s, size, size, absent), -1);
}

TEST_F(CachedFileStreamTest, GrownFileKeepsItsSizeButDeliversNewBytes) {
  String name = PathOf(u"f.bin");
  Bytes content = Pattern(150);
  CreateWith(name, Slice(content, 0, 100));
  TQdCachedFileStream s(name, kViewMode, kCache);
  WriteAt(name, 100, Slice(content, 100, 150));
  // Size and the end stay at 100 after the file grew to 150, yet a read past 100 still returns the
  // new bytes.
  EXPECT_EQ(s.Size(), 100);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soEnd), 100);
  EXPECT_EQ(ReadAt(s, 0, 1000), content);
}

// --- the viewed file stays as it is ----------------------------------------------------------

TEST_F(CachedFileStreamTest, ReadingStreamNeverWritesTheFile) {
  String name = PathOf(u"f.bin");
  Bytes content = Pattern(20000);
  CreateWith(name, content);
  FILETIME before = LastWriteTime(name);
  {
    TQdCachedFileStream s(name, kViewMode, kCache);
    EXPECT_EQ(ReadAt(s, 0, 20000), content);
    uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    s.Seek(0, TSeekOrigin::soBeginning);
    // On a read-only handle, Write returns 0 without moving the position, WriteBuffer raises for
    // the shortfall and SetSize raises naming the file.
    EXPECT_EQ(s.Write(junk, 8), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_THROW(s.WriteBuffer(junk, 8), EWriteError);
    EXPECT_EQ(ToUtf8(ErrorOf([&] { s.SetSize(10); })), ToUtf8(u"SetEndOfFile failed: " + name));
    EXPECT_EQ(s.Size(), 20000);
    EXPECT_EQ(ReadAt(s, 0, 20000), content);
  }
  EXPECT_EQ(ReadAll(name), content);
  FILETIME after = LastWriteTime(name);
  // An unchanged last-write time shows that nothing was written, not even the same content.
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
}

TEST_F(CachedFileStreamTest, WritableStreamWritesAtItsPositionAndStaysTrue) {
  String name = PathOf(u"f.bin");
  Bytes content = Pattern(100);
  CreateWith(name, content);
  {
    TQdCachedFileStream s(name, fmOpenReadWrite | fmShareExclusive, kCache);
    EXPECT_EQ(ReadAt(s, 0, 10), Slice(content, 0, 10));  // the whole file is cached now
    const uint8_t xyz[3] = {'X', 'Y', 'Z'};
    EXPECT_EQ(s.Write(xyz, 3), 3);
    EXPECT_EQ(s.Position(), 13);
    // The bytes written at 10 read back although the whole file was cached first, so a write
    // leaves no stale bytes in the cache.
    EXPECT_EQ(ReadAt(s, 10, 3), Bytes(xyz, xyz + 3));
    s.Seek(0, TSeekOrigin::soEnd);
    EXPECT_EQ(s.Write(xyz, 3), 3);
    EXPECT_EQ(s.Size(), 103);

    EXPECT_EQ(ReadAt(s, 0, 60).size(), 60u);  // caches [0, 103)
    s.SetSize(50);
    EXPECT_EQ(s.Size(), 50);
    // The position was 60 after the last read and is pulled back to the new end.
    EXPECT_EQ(s.Position(), 50);
    EXPECT_EQ(ReadAt(s, 0, 200).size(), 50u);
  }
  Bytes expected = Slice(content, 0, 50);
  // Only the write at 10 survives; the one at 100 lay past the cut.
  expected[10] = 'X', expected[11] = 'Y', expected[12] = 'Z';
  EXPECT_EQ(ReadAll(name), expected);
}

TEST_F(CachedFileStreamTest, CreateModeMakesAnEmptyFile) {
  String name = PathOf(u"new.bin");
  CreateWith(name, Pattern(500));
  {
    // fmCreate truncates the existing 500-byte file.
    TQdCachedFileStream s(name, fmCreate, kCache);
    EXPECT_EQ(s.Size(), 0);
    Bytes b = Pattern(20, 3);
    EXPECT_EQ(s.Write(b.data(), 20), 20);
    EXPECT_EQ(ReadAt(s, 0, 100), b);
  }
  EXPECT_EQ(ReadAll(name), Pattern(20, 3));
}

// --- other programs while the file is open ---------------------------------------------------

constexpr wchar_t kChildFileVar[] = L"KP_CACHED_STREAM_CHILD_FILE";
// kChildRan marks a child that reached its checks, so a child that never started or timed out
// (code 0) cannot pass for one refused everything; the low bits record each action that succeeded.
constexpr DWORD kChildRan = 0x100, kChildWrote = 1, kChildDeleted = 2, kChildRenamed = 4;

// Runs in a second process (see RunChild): tries what another program might do to the file.
TEST(CachedFileStreamChild, DISABLED_TouchTheFile) {
  std::vector<wchar_t> buf(32768);
  // The variable is set only by RunChild, so without it the test skips and running disabled tests
  // by hand touches no file.
  if (!GetEnvironmentVariableW(kChildFileVar, buf.data(), static_cast<DWORD>(buf.size())))
    GTEST_SKIP() << "only run by CachedFileStreamTest.OtherProgramsMayWriteButNotDeleteOrRename";
  String path = ToString(buf.data());
  DWORD code = kChildRan;
  HANDLE h = CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (WriteFile(h, "Z", 1, &written, nullptr) && written == 1) code |= kChildWrote;
    CloseHandle(h);
  }
  if (DeleteFileW(W(path))) code |= kChildDeleted;
  // After a successful delete the rename finds no file, so the two bits never appear together.
  if (MoveFileW(W(path), W(path + u".moved"))) code |= kChildRenamed;
  // ExitProcess hands the bits to the parent as the exit code, bypassing GTest's own exit status.
  ExitProcess(code);
}

DWORD RunChild(const String& path) {
  wchar_t exe[MAX_PATH + 1];
  GetModuleFileNameW(nullptr, exe, MAX_PATH + 1);
  // Runs this binary filtered to the child test, which needs --gtest_also_run_disabled_tests to
  // run at all.
  String cmd = u"\"" + ToString(exe) +
               u"\" --gtest_filter=CachedFileStreamChild.DISABLED_TouchTheFile --gtest_also_run_disabled_tests";
  // An inheritable NUL handle becomes the child's standard streams, discarding its output.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  // The child inherits this environment because CreateProcessW gets no environment block; clearing
  // the variable afterwards keeps it out of this process.
  SetEnvironmentVariableW(kChildFileVar, W(path));
  BOOL started = CreateProcessW(nullptr, W(cmd), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(kChildFileVar, nullptr);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  // 0 means no child ran, which never equals an expected code, since each includes kChildRan.
  if (!started) return 0;
  DWORD code = 0;
  // A child still running after 60 seconds is killed, and the result stays 0.
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST_F(CachedFileStreamTest, OtherProgramsMayWriteButNotDeleteOrRename) {
  String name = PathOf(u"shared.bin");
  CreateWith(name, Pattern(100));
  {
    TQdCachedFileStream s(name, kViewMode, kCache);
    // Writing succeeds because the stream shares write access; deleting and renaming fail because
    // it does not share delete.
    EXPECT_EQ(RunChild(name), kChildRan | kChildWrote);
    // Nothing was cached before the child wrote, so the first read sees its 'Z'.
    EXPECT_EQ(ReadAt(s, 0, 1), Bytes{'Z'});  // the other program's byte is there
  }
  // The size is still 100: the child replaced one byte and could not delete the file.
  EXPECT_EQ(ReadAll(name).size(), 100u);
  // Closed, the same child may delete it: the refusals above came from the open stream.
  EXPECT_EQ(RunChild(name), kChildRan | kChildWrote | kChildDeleted);
}

}  // namespace

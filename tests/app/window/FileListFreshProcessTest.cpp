// A long list of thumbnails written and read back in a process of its own, whose heap
// holds nothing but the list, as in a window that has just received another's lists.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/window/QdFileList.h"
#include "platform/base/Win32Str.h"
#include "tests/app/window/ChildOutput.h"

namespace {

constexpr wchar_t kChildFlag[] = L"--kp-fresh-process";

bool IsChild() { return std::wcsstr(GetCommandLineW(), kChildFlag) != nullptr; }

// Runs the named test of this program in a new process and gives its exit code and what
// it printed.
DWORD RunInFreshProcess(const std::string& test, std::string& output) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + std::wstring(test.begin(), test.end()) +
                         L" " + kChildFlag;
  return RunForOutput(command, output);
}

// Most files get the list panel's 96 x 96 thumbnail of 24 bits, some one of 32 bits, some
// none; the pixels tell each file's place from every other's.
void GiveThumbnail(TQdFileItem& item, int index) {
  if (index % 13 == 5) return;
  TPixelBitmap& bitmap = *item.FThumbnailBmp;
  bitmap.SetPixelFormat(index % 10 == 3 ? pf32bit : pf24bit);
  bitmap.SetSize(96, 96);
  const int rowBytes = 96 * bitmap.BitsPerPixel() / 8;
  for (int y = 0; y < 96; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < rowBytes; ++x) row[x] = static_cast<uint8_t>(index * 7 + (index >> 8) * 13 + x + 5 * y);
  }
}

// The merge tests' fingerprint of a list's thumbnails (how many, and an FNV-1a hash in
// list order), here over every pixel of each and its size and depth.
std::string Fingerprint(const TQdFileList& list) {
  uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
  int with = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const TPixelBitmap& bitmap = *list.Items(i)->FThumbnailBmp;
    if (bitmap.Empty()) continue;
    ++with;
    for (int value : {i, bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel()})
      for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(value >> shift));
    const int rowBytes = bitmap.Width() * bitmap.BitsPerPixel() / 8;
    for (int y = 0; y < bitmap.Height(); ++y) {
      const uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < rowBytes; ++x) add(row[x]);
    }
  }
  return std::to_string(with) + " " + std::to_string(hash);
}

}  // namespace

// Every thumbnail of 20,000 files comes back with every pixel, in its place; no timing.
TEST(FileListFreshProcessTest, TwentyThousandThumbnailsWrittenAndReadKeepEveryPixel) {
  constexpr int kCount = 20000;
  if (!IsChild()) {
    std::string output;
    const DWORD exitCode =
        RunInFreshProcess("FileListFreshProcessTest.TwentyThousandThumbnailsWrittenAndReadKeepEveryPixel", output);
    EXPECT_EQ(exitCode, 0u) << output;
    // The test ran there, and passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return;
  }

  std::string written;
  TFileListBytes bytes;
  {
    TQdFileList list;
    for (int i = 0; i < kCount; ++i) {
      auto item = std::make_unique<TQdFileItem>();
      item->FDisplayName = u"photo" + IntToStr(i) + u".jpg";
      item->FFileName = u"C:\\Pictures\\" + item->FDisplayName;
      item->FExt = u".jpg";
      GiveThumbnail(*item, i);
      list.Add(std::move(item));
    }
    list.FItemIndex = 0;
    written = Fingerprint(list);
    bytes = list.SaveToBytes();
  }
  ASSERT_EQ(written.substr(0, written.find(' ')), std::to_string(kCount - (kCount + 7) / 13));

  TQdFileList read;
  ASSERT_NO_THROW(read.LoadFromBytes(bytes));
  ASSERT_EQ(read.Count(), kCount);
  EXPECT_EQ(read.Items(kCount - 1)->FFileName, u"C:\\Pictures\\photo" + IntToStr(kCount - 1) + u".jpg");
  EXPECT_EQ(Fingerprint(read), written);
}

/*
 * Tests the version-resource reader and TQdVersionInfo by checking every read against
 * VerQueryValueW on the same bytes. ExpectAgreesWithSystem compares the fixed info, the
 * translation list and a grid of string queries. It runs on the test executable's own resource and
 * on hand-built blocks from MakeBlock covering each mix of strings, product version and
 * translation. A plain text file covers the missing-resource case and the load failure's message.
 */
#include "app/dialogs/QdVersionInfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/Exception.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "tests/app/formats/VersionBlockBuilder.h"

namespace {

using namespace version_test;

// The length returned by GetModuleFileNameW is used as the string's length.
String ExecutablePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return ToString(path, length);
}

// found reports whether the system had the value; a missing value returns an empty String, so it
// still compares equal to a reader that also finds nothing.
String SystemString(const std::vector<uint8_t>& block, const String& path, bool& found) {
  void* data = nullptr;
  UINT length = 0;
  found = VerQueryValueW(block.data(), W(path), &data, &length) != FALSE;
  return found ? ToString(static_cast<const wchar_t*>(data)) : String();
}

// Every query the version dialog makes, answered by the reader and by the system alike.
// Counts the string values the system found.
void ExpectAgreesWithSystem(const std::vector<uint8_t>& block, int& found) {
  found = 0;
  void* data = nullptr;
  UINT length = 0;
  // The root query must succeed with exactly the fixed info's size, and the reader's copy must
  // match it byte for byte.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &data, &length));
  ASSERT_EQ(kFixedFileInfoSize, length);
  const TVsFixedFileInfo fixed = ReadFixedFileInfo(block);
  EXPECT_EQ(0, std::memcmp(&fixed, data, kFixedFileInfoSize));

  std::vector<uint32_t> expected;
  // The translation value is a run of 32-bit entries, so length / 4 gives their count; a block
  // without one expects an empty list.
  if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &data, &length))
    expected.assign(static_cast<const uint32_t*>(data), static_cast<const uint32_t*>(data) + length / 4);
  EXPECT_EQ(expected, ReadTranslations(block));

  // The fixed keys include a lowercase variant and translations that may be absent, and each
  // listed translation is added as text. This way present, absent and case-varied keys are all
  // compared, and the names likewise include a lowercase one and Missing.
  std::vector<String> translations{u"041104B0", u"041104b0", u"040904B0"};
  for (uint32_t t : expected) translations.push_back(TranslationText(t));
  for (const String& translation : translations) {
    for (const char16_t* name : {u"ProductVersion", u"productversion", u"FileVersion", u"FileDescription",
                                 u"OriginalFilename", u"Comments", u"Missing"}) {
      SCOPED_TRACE(ToUtf8(translation + u"\\" + name));
      bool there;
      const String system = SystemString(block, u"\\StringFileInfo\\" + translation + u"\\" + name, there);
      // Adds 1 for each value the system found.
      found += there;
      EXPECT_EQ(system, ReadStringValue(block, translation, name));
    }
  }
}

TEST(QdVersionInfoTest, OwnExecutableShowsTheBuildsVersion) {
  const String path = ExecutablePath();
  const uint32_t size = GetVersionInfoSize(path);
  ASSERT_GT(size, 0u);
  const std::vector<uint8_t> block = LoadVersionInfo(path, size);
  int found;
  ExpectAgreesWithSystem(block, found);
  EXPECT_GT(found, 0);

  const TQdVersionInfo info(path);
  ASSERT_TRUE(info.HasInfo());
  ASSERT_EQ(1, info.GetTranslationCount());
  EXPECT_EQ(u"041104B0", info.GetTranslationString(0));
  // The text and the numbers come from the build's one version number.
  const TVsFixedFileInfo& fixed = info.FixedFileInfo();
  EXPECT_EQ(0xFEEF04BDu, fixed.dwSignature);
  // The text is the high and low halves of dwProductVersionMS and the high half of
  // dwProductVersionLS; for example MS 0x00020001 and LS 0x00050000 give 2.1.5.
  const String numbers = Format(u"%d.%d.%d", {fixed.dwProductVersionMS >> 16, fixed.dwProductVersionMS & 0xFFFF,
                                              fixed.dwProductVersionLS >> 16});
  EXPECT_EQ(numbers, info.GetProductVersionText(0));
  EXPECT_EQ(numbers, info.GetStringValue(u"041104B0", u"FileVersion"));
  EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS);
}

TEST(QdVersionInfoTest, HandMadeBlocksReadAsTheSystemReadsThem) {
  // Eight blocks, one for every combination of the three switches.
  for (int strings = 0; strings < 2; ++strings)
    for (int productVersion = 0; productVersion < 2; ++productVersion)
      for (int translation = 0; translation < 2; ++translation) {
        // The trace shows the switches as three digits, so 101 means strings and a translation but
        // no product version.
        SCOPED_TRACE(strings * 100 + productVersion * 10 + translation);
        int found;
        ExpectAgreesWithSystem(MakeBlock(strings, productVersion, translation).Bytes, found);
        // The system finds strings exactly when the block was built with them.
        EXPECT_EQ(strings != 0, found > 0);
      }
}

TEST(QdVersionInfoTest, FileWithoutVersionResource) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const String path = ToString(folder) + u"kp-no-version.txt";
  HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  // 17 is the length of the text, without a terminator.
  WriteFile(file, "not an executable", 17, &written, nullptr);
  CloseHandle(file);
  // A size of 0 means the file has no resource; TQdVersionInfo then reports no info and shows
  // fixed text for translation 0.
  EXPECT_EQ(0u, GetVersionInfoSize(path));
  const TQdVersionInfo info(path);
  EXPECT_FALSE(info.HasInfo());
  EXPECT_EQ(u"No Version Information", info.GetProductVersionText(0));
  DeleteFileW(W(path));

  try {
    // The file is already deleted, so loading must throw with its fixed message.
    LoadVersionInfo(path, 64);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(u"Cannot Load Version Information", e.Message());
  }
}

}  // namespace

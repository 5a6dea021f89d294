/*
 * Checks the static helpers of TOpenDialog that turn a bar-separated filter into the system's
 * NUL-separated form, split a multi-select result buffer into full paths, and map option flags to
 * OFN_ bits.
 */
#include "platform/ui/OpenDialog.h"

#include <gtest/gtest.h>
#include <commdlg.h>

namespace {

TEST(OpenDialog, FilterToSystem) {
  EXPECT_EQ(TOpenDialog::FilterToSystem(u""), u"");
  // Each bar becomes a NUL and one more NUL ends the list: 5 + 6 + 7 + 12 + 1 = 31 characters.
  EXPECT_EQ(TOpenDialog::FilterToSystem(u"Text|*.txt|Images|*.png;*.jpg"),
            String(u"Text\0*.txt\0Images\0*.png;*.jpg\0\0", 31));
}

TEST(OpenDialog, SplitSelection) {
  struct Case {
    const wchar_t* Buffer;  // as the dialog fills it, ending in two NULs
    size_t Length;
    std::vector<String> Files;
  } cases[] = {
      {L"C:\\dir\\a.txt\0", 13, {u"C:\\dir\\a.txt"}},
      {L"C:\\dir\0a.txt\0b.png\0", 19, {u"C:\\dir\\a.txt", u"C:\\dir\\b.png"}},
      {L"C:\\\0a.txt\0b.png\0", 16, {u"C:\\a.txt", u"C:\\b.png"}},
      {L"\0", 1, {}},
  };
  for (const Case& c : cases) {
    std::wstring buffer(c.Buffer, c.Length);
    // Adds the second closing NUL the dialog writes, since the literal's own terminator lies past
    // Length and is not copied.
    buffer.push_back(L'\0');
    EXPECT_EQ(TOpenDialog::SplitSelection(buffer.c_str()), c.Files);
  }
}

TEST(OpenDialog, OptionFlags) {
  // OFN_EXPLORER is present even when no option is asked for.
  EXPECT_EQ(TOpenDialog::OptionFlags(0), static_cast<DWORD>(OFN_EXPLORER));
  EXPECT_EQ(TOpenDialog::OptionFlags(ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing | ofDontAddToRecent),
            static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING |
                               OFN_DONTADDTORECENT));
  EXPECT_EQ(TOpenDialog::OptionFlags(ofFileMustExist | ofNoChangeDir),
            static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR));
}

}  // namespace

/*
 * Checks that the Windows version is read and compared, and that visual styles count as enabled
 * only when the system theme is active for the application and comctl32 is version 6 or later.
 */
#include "platform/ui/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfoTest, TheWindowsVersionIsReadAndCompared) {
  const TWindowsVersion v = WindowsVersion();
  EXPECT_GE(v.Major, 5);
  EXPECT_TRUE(CheckWin32Version(5, 1));
  EXPECT_TRUE(CheckWin32Version(v.Major, v.Minor));
  // A minor version above the running one is refused, as is a major version far past it.
  EXPECT_FALSE(CheckWin32Version(v.Major, v.Minor + 1));
  EXPECT_FALSE(CheckWin32Version(99, 0));
}

TEST(SystemInfoTest, VisualStylesNeedCommonControlsSix) {
  // comctl32 is loaded into the process before its version is asked for.
  LoadLibraryW(L"comctl32.dll");
  const int comctl = ComCtlMajorVersion();
  EXPECT_GE(comctl, 5);
  if (comctl < 6) {
    EXPECT_FALSE(VisualStylesEnabled());
    // Below version 6 no theme data opens.
    TThemeData theme(nullptr, L"TOOLBAR");
    EXPECT_FALSE(theme);
  }
  EXPECT_EQ(VisualStylesEnabled(), IsThemeActive() && IsAppThemed() && comctl >= 6);
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Clipboard.h"

namespace {

TEST(ClipboardTest, TextRoundTripAndClear) {
  Clipboard().SetAsText(u"日本語\r\ntext");
  EXPECT_TRUE(Clipboard().HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(Clipboard().AsText(), u"日本語\r\ntext");
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(Clipboard().AsText(), u"");
}

TEST(ClipboardTest, BitmapGoesThereAsDib) {
  TBitmap bitmap(3, 2, pf24bit);
  bitmap.Canvas().SetPixel(0, 0, clRed);
  Clipboard().Assign(bitmap);
  EXPECT_TRUE(Clipboard().HasFormat(CF_DIB));
  EXPECT_FALSE(Clipboard().HasFormat(CF_UNICODETEXT));
  Clipboard().Open();
  HANDLE data = GetClipboardData(CF_DIB);
  ASSERT_NE(data, nullptr);
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
  EXPECT_EQ(header->biWidth, 3);
  EXPECT_EQ(header->biHeight, 2);
  GlobalUnlock(data);
  Clipboard().Close();
}

TEST(ClipboardTest, EmptyPictureIsRefusedAndClipboardKept) {
  Clipboard().SetAsText(u"kept");
  TBitmap empty;
  EXPECT_THROW(Clipboard().Assign(empty), EInvalidGraphicOperation);
  EXPECT_EQ(Clipboard().AsText(), u"kept");
}

}  // namespace

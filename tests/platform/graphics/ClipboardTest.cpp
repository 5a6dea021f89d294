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

TEST(ClipboardTest, ABlockAboveTheBoundIsRefusedAndOneAtItIsPlaced) {
  // Wine hands the block to its server in one write; one it cannot write ends the process
  // inside the call. Untouched pages cost the process nothing here.
  const UINT format = RegisterClipboardFormatW(L"KolaPeek2 test block");
  ASSERT_NE(format, 0u);
  Clipboard().SetAsText(u"kept");
  HGLOBAL above = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(kMaxClipboardBlockBytes + 1));
  ASSERT_NE(above, nullptr);
  EXPECT_THROW(Clipboard().SetAsHandle(format, above), EClipboardException);
  EXPECT_EQ(Clipboard().AsText(), u"kept");
  EXPECT_FALSE(Clipboard().HasFormat(format));

  HGLOBAL at = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(kMaxClipboardBlockBytes));
  ASSERT_NE(at, nullptr);
  Clipboard().SetAsHandle(format, at);
  EXPECT_TRUE(Clipboard().HasFormat(format));
  EXPECT_FALSE(Clipboard().HasFormat(CF_UNICODETEXT));
  Clipboard().Open();
  EXPECT_EQ(static_cast<int64_t>(GlobalSize(GetClipboardData(format))), kMaxClipboardBlockBytes);
  Clipboard().Close();
  Clipboard().Clear();  // the server lets its copy go
}

TEST(ClipboardTest, TheLongestTextFillsOneBlock) {
  EXPECT_EQ(ClipboardTextBytes(kMaxClipboardTextLength), kMaxClipboardBlockBytes);
  EXPECT_NO_THROW(CheckClipboardBlock(ClipboardTextBytes(kMaxClipboardTextLength)));
  EXPECT_THROW(CheckClipboardBlock(ClipboardTextBytes(kMaxClipboardTextLength + 1)), EClipboardException);
}

TEST(ClipboardTest, APictureLargerThanABlockIsRefusedAndTheClipboardKept) {
  Clipboard().SetAsText(u"kept");
  // Within the bitmap bound, but its 32-bit pixels fill more than a block (a DIB section
  // whose pages are never touched).
  TBitmap bitmap(23136, 23205, pf32bit);
  ASSERT_FALSE(bitmap.Empty());
  EXPECT_THROW(Clipboard().Assign(bitmap), EClipboardException);
  EXPECT_EQ(Clipboard().AsText(), u"kept");
}

}  // namespace

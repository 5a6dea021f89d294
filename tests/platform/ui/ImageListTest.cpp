/*
 * Tests TCustomImageList: adding a bitmap with a mask colour, drawing entries by index onto a
 * canvas, and wrapping an existing HIMAGELIST handle that the wrapper may or may not own.
 */
#include "platform/ui/ImageList.h"

#include "platform/graphics/Bitmap.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

TEST(ImageListTest, EntriesDrawByIndexWithTheirMask) {
  TCustomImageList list(8, 6);
  EXPECT_EQ(list.Width(), 8);
  EXPECT_EQ(list.Height(), 6);
  TBitmap entry(8, 6, pf24bit);
  entry.Canvas().Brush().SetColor(clFuchsia);
  entry.Canvas().FillRect(Rect(0, 0, 8, 6));
  entry.Canvas().Brush().SetColor(clRed);
  entry.Canvas().FillRect(Rect(2, 1, 6, 5));
  // Fuchsia becomes transparent; the red block covers (2,1) to (6,5) inside the entry.
  EXPECT_EQ(list.AddMasked(entry, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(entry.Canvas().Pixel(0, 0), clFuchsia);  // the bitmap given stays as it was

  TBitmap target(20, 20, pf24bit);
  target.Canvas().Brush().SetColor(clBlue);
  target.Canvas().FillRect(Rect(0, 0, 20, 20));
  list.Draw(target.Canvas(), 10, 10, 0);
  // Drawn at (10,10), the entry's (3,2) lands at (13,12), inside the red block.
  EXPECT_EQ(target.Canvas().Pixel(13, 12), clRed);
  EXPECT_EQ(target.Canvas().Pixel(10, 10), clBlue);  // masked out
  // Index 1 is past the only entry and -1 is below it; both draw nothing.
  list.Draw(target.Canvas(), 0, 0, 1);  // no such entry
  list.Draw(target.Canvas(), 0, 0, -1);
  EXPECT_EQ(target.Canvas().Pixel(3, 3), clBlue);
}

TEST(ImageListTest, AWrappedListIsLeftAliveUnlessOwned) {
  HIMAGELIST handle = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  { TCustomImageList borrowed(handle, false); }
  // The handle still answers after the borrowed wrapper is gone.
  EXPECT_EQ(ImageList_GetImageCount(handle), 0);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(handle, &cx, &cy));
  { TCustomImageList owned(handle, true); }
}

}  // namespace

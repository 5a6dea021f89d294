#include <gtest/gtest.h>

#include "QdUnits/views/QdFontCellSize.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

TEST(FontCellSize, FollowsTheCanvasFont) {
  TBitmap bmp;
  bmp.SetSize(8, 8);
  TCanvas& canvas = bmp.Canvas();
  canvas.Font().SetName(u"MS Gothic");
  canvas.Font().SetHeight(-12);
  TSize small;
  GetFontCellSize(canvas, small);
  EXPECT_GT(small.cx, 0);
  EXPECT_GE(small.cy, 12);

  canvas.Font().SetHeight(-24);
  TSize big;
  GetFontCellSize(canvas, big);
  EXPECT_GT(big.cx, small.cx);
  EXPECT_GE(big.cy, 24);
  EXPECT_EQ(big.cy, canvas.TextMetrics().tmHeight);
}

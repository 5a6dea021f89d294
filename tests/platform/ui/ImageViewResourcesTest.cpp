// The image view's grab cursor and auto-scroll signs as the executable holds them, and
// the cursor table that takes the cursor.
#include <gtest/gtest.h>

#include "platform/graphics/PngResource.h"
#include "platform/ui/Screen.h"

namespace {

struct TIconInfo {
  ICONINFO Info{};
  bool Valid = false;
  explicit TIconInfo(HICON icon) { Valid = GetIconInfo(icon, &Info) != FALSE; }
  ~TIconInfo() {
    if (Info.hbmMask) DeleteObject(Info.hbmMask);
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
  }
};

}  // namespace

TEST(ImageViewResourcesTest, TheGrabCursorLoadsByNameWithItsHotSpotInThePalm) {
  HCURSOR grab = LoadCursorResource(L"GRAB");
  ASSERT_NE(grab, nullptr);
  TIconInfo info(grab);
  ASSERT_TRUE(info.Valid);
  EXPECT_FALSE(info.Info.fIcon);
  // The hot spot scales with the cursor the system made of the 32-pixel drawing.
  BITMAP mask{};
  ASSERT_TRUE(GetObjectW(info.Info.hbmMask, sizeof(mask), &mask));
  const int side = mask.bmWidth;
  EXPECT_EQ(static_cast<int>(info.Info.xHotspot), 16 * side / 32);
  EXPECT_EQ(static_cast<int>(info.Info.yHotspot), 18 * side / 32);

  EXPECT_EQ(LoadCursorResource(L"KP_NO_SUCH_CURSOR"), nullptr);
}

TEST(ImageViewResourcesTest, TheScreensCursorTableTakesTheCursorUnderItsNumber) {
  // A number of its own: the image view keeps the grab cursor at 17993.
  constexpr TCursor kSlot = 17000;
  HCURSOR grab = LoadCursorResource(L"GRAB");
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  EXPECT_EQ(Screen().Cursors(kSlot), arrow);  // an empty slot gives the arrow
  Screen().SetCursors(kSlot, grab);
  EXPECT_EQ(Screen().Cursors(kSlot), grab);
  EXPECT_NE(Screen().Cursors(kSlot + 1), grab);
  Screen().SetCursors(kSlot, nullptr);
  EXPECT_EQ(Screen().Cursors(kSlot), arrow);
}

TEST(ImageViewResourcesTest, EachSignHasItsArrowsAroundADotOnTransparency) {
  const struct {
    const wchar_t* name;
    bool horizontal, vertical;
  } signs[] = {{L"HSCROLL", true, false}, {L"VSCROLL", false, true}, {L"HVSCROLL", true, true}};
  auto alphaAt = [](const TPngImage& png, int x, int y) { return png.AlphaScanline(y)[x]; };
  auto darkAt = [](const TPngImage& png, int x, int y) {
    const TColor c = png.Pixel(x, y);
    return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64 && png.AlphaScanline(y)[x] == 255;
  };
  for (const auto& sign : signs) {
    std::unique_ptr<TPngImage> png = LoadPngResource(sign.name);
    ASSERT_EQ(png->Width(), 32);
    ASSERT_EQ(png->Height(), 32);
    ASSERT_TRUE(png->HasAlpha());
    EXPECT_EQ(alphaAt(*png, 0, 0), 0);
    EXPECT_EQ(alphaAt(*png, 31, 31), 0);
    EXPECT_TRUE(darkAt(*png, 16, 16)) << "dot";
    // Inside each arrow near its tip, or clear where there is no arrow.
    EXPECT_EQ(darkAt(*png, 6, 16), sign.horizontal);
    EXPECT_EQ(darkAt(*png, 25, 16), sign.horizontal);
    EXPECT_EQ(darkAt(*png, 16, 6), sign.vertical);
    EXPECT_EQ(darkAt(*png, 16, 25), sign.vertical);
    if (!sign.vertical) {
      EXPECT_EQ(alphaAt(*png, 16, 4), 0);
    }
    if (!sign.horizontal) {
      EXPECT_EQ(alphaAt(*png, 4, 16), 0);
    }
  }
}

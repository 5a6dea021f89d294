/*
 * Loads PNG images embedded as named resources and checks the size, alpha flag, pixel colours and
 * alpha bytes of a 2 x 1 image, and that a missing resource or non-PNG bytes raise their own
 * exception types.
 */
#include "platform/graphics/PngResource.h"

#include <gtest/gtest.h>

TEST(PngResourceTest, LoadsThePngStoredUnderItsName) {
  auto png = LoadPngResource(L"KP_TEST_PNG");
  ASSERT_EQ(png->Width(), 2);
  ASSERT_EQ(png->Height(), 1);
  ASSERT_TRUE(png->HasAlpha());
  EXPECT_EQ(png->Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(png->Pixel(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(png->AlphaScanline(0)[0], 255);
  EXPECT_EQ(png->AlphaScanline(0)[1], 128);
}

TEST(PngResourceTest, AMissingResourceAndBadBytesRaiseClearErrors) {
  EXPECT_THROW(LoadPngResource(L"KP_NO_SUCH_RESOURCE"), EResNotFound);
  EXPECT_THROW(LoadPngResource(L"KP_TEST_NOT_PNG"), EInvalidGraphic);
}

#include "app/formats/AboutText.h"

#include <gtest/gtest.h>

namespace {

struct TLinkCase {
  const char16_t* Text;
  uint32_t Color;  // blue-green-red
};

TEST(AboutTextTest, LinkColorReadsEachPartHeldToAByteWithTheDefaultsForWhatIsMissing) {
  const TLinkCase cases[] = {
      {u"255,0,0", 0x0000FF},
      {u"0,128,64", 0x408000},
      {u"10,20", 0xFF140A},             // no blue part: 255
      {u"", 0xFF0000},                  // nothing: blue
      {u"0,0,255", 0xFF0000},
      {u" 1 , 2 , 3 ", 0x030201},
      {u"300,-1,x", 0xFF00FF},          // red held to 255, green to 0, blue no number
      {u"256,256,256", 0xFFFFFF},       // never spills into the next part
      {u"-1,-1,-1", 0x000000},          // never negative (a system colour)
      {u"99999999999999999999,0,0", 0x0000FF},
      {u"a,b,c", 0xFF0000},
      {u"1,2,3,4", 0x030201},
      {u",,", 0xFF0000},
      {u"$FF,0,0", 0x000000},           // decimal only: no red
  };
  for (const TLinkCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.Text)));
    EXPECT_EQ(c.Color, LinkColorFromText(c.Text));
  }
}

TEST(AboutTextTest, PackedVersionSplitsIntoThreeNumbers) {
  EXPECT_EQ(u"2.1.5", PackedVersionText(2001005));
  EXPECT_EQ(u"3.0.12", PackedVersionText(3000012));
  EXPECT_EQ(u"0.0.0", PackedVersionText(-4));
}

}  // namespace

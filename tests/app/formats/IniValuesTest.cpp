/*
 * Checks the INI value helpers, which turn text read from a TIniFile into integers, booleans,
 * floats and colours, and back again. The parsing functions return an empty optional on text they
 * refuse. The IniRead* wrappers fall back to the caller's default when the text is refused or the
 * key is missing. The IniWrite* and *ToText functions produce forms that the parsers accept again.
 * Several tests write through a TIniFile and read back to check both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/formats/IniValues.h"

// Hex may be prefixed by $, x, X, 0x or 0X and may carry a sign, so -$10 gives -16. Eight hex
// digits are taken as a 32-bit pattern, so $FFFFFFFF gives -1. Leading spaces are skipped, but a
// trailing space refuses the text. Anything beyond the int32 range or beyond eight hex digits,
// such as 2147483648 or $100000000, gives nullopt.
TEST(IniValues, Integers) {
  struct Case {
    const char16_t* Text;
    std::optional<int32_t> Value;
  } cases[] = {
      {u"0", 0},          {u"42", 42},          {u"-7", -7},          {u"+7", 7},
      {u"  12", 12},      {u"$1F", 31},         {u"$ff", 255},        {u"x10", 16},
      {u"X10", 16},       {u"0x1", 1},          {u"0X1a", 26},        {u"-$10", -16},
      {u"$FFFFFFFF", -1}, {u"$FF00000F", static_cast<int32_t>(0xFF00000Fu)},
      {u"2147483647", 2147483647}, {u"-2147483648", std::numeric_limits<int32_t>::min()},
      {u"2147483648", std::nullopt}, {u"$100000000", std::nullopt},
      {u"", std::nullopt},  {u" ", std::nullopt},   {u"$", std::nullopt},  {u"0x", std::nullopt},
      {u"-", std::nullopt}, {u"12 ", std::nullopt}, {u"1.5", std::nullopt}, {u"yes", std::nullopt},
      {u"$G", std::nullopt}, {u"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(IniTextToInt(c.Text), c.Value) << ToUtf8(c.Text);
}

TEST(IniValues, BooleansAreIntegers) {
  TIniFile ini;
  ini.WriteString(u"ListPanel", u"Visible", u"0x1");
  ini.WriteString(u"ListPanel", u"Hidden", u"0");
  ini.WriteString(u"ListPanel", u"Other", u"-3");
  ini.WriteString(u"ListPanel", u"Word", u"yes");
  // Any integer other than zero reads as true, so -3 counts as true. Text that is no integer, like
  // yes, keeps the default, whichever value that is.
  EXPECT_TRUE(IniReadBool(ini, u"ListPanel", u"Visible", false));
  EXPECT_FALSE(IniReadBool(ini, u"ListPanel", u"Hidden", true));
  EXPECT_TRUE(IniReadBool(ini, u"ListPanel", u"Other", false));
  EXPECT_FALSE(IniReadBool(ini, u"ListPanel", u"Word", false));
  EXPECT_TRUE(IniReadBool(ini, u"ListPanel", u"Word", true));
  EXPECT_TRUE(IniReadBool(ini, u"ListPanel", u"Missing", true));
  IniWriteBool(ini, u"S", u"T", true);
  IniWriteBool(ini, u"S", u"F", false);
  // Writing a boolean stores the integer text 1 or 0, which the integer parser reads back.
  EXPECT_EQ(ini.ReadString(u"S", u"T", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"S", u"F", u""), u"0");
}

TEST(IniValues, FloatsFollowTheGivenSeparator) {
  EXPECT_EQ(IniTextToFloat(u"1.5", u'.'), 1.5);
  // Only the given separator counts as the decimal point; the other one makes the text invalid
  // instead of being accepted.
  EXPECT_EQ(IniTextToFloat(u"1.5", u','), std::nullopt);
  EXPECT_EQ(IniTextToFloat(u"1,5", u','), 1.5);
  EXPECT_EQ(IniTextToFloat(u"1,5", u'.'), std::nullopt);
  EXPECT_EQ(IniTextToFloat(u"-2", u'.'), -2.0);
  EXPECT_EQ(IniTextToFloat(u"+.25", u'.'), 0.25);
  EXPECT_EQ(IniTextToFloat(u"3.", u'.'), 3.0);
  EXPECT_EQ(IniTextToFloat(u"1E20", u'.'), 1e20);
  EXPECT_EQ(IniTextToFloat(u"1.5e-3", u'.'), 1.5e-3);
  // Names for infinity and NaN, hex, values that overflow a double such as 1e999, trailing junk
  // and a second separator are all refused.
  for (const char16_t* bad : {u"", u".", u"e5", u"1e", u"1e+", u"inf", u"nan", u"INF", u"1.5x",
                              u"0x10", u"1e999", u"-1e999", u"1.2.3"})
    EXPECT_EQ(IniTextToFloat(bad, u'.'), std::nullopt) << ToUtf8(bad);

  TIniFile ini;
  ini.WriteString(u"ImageView", u"CustomRate", u"1.5");
  EXPECT_EQ(IniReadFloat(ini, u"ImageView", u"CustomRate", 1, u'.'), 1.5);
  // With the comma separator the stored 1.5 is refused, so the default 1 is returned.
  EXPECT_EQ(IniReadFloat(ini, u"ImageView", u"CustomRate", 1, u','), 1.0);
}

TEST(IniValues, FloatsWriteInTheGeneralFormAndReadBack) {
  // Whole values are written without a separator. Large or small ones are written in exponent form
  // with a capital E and no plus sign, so 1e20 becomes 1E20.
  EXPECT_EQ(IniFloatToText(1, u'.'), u"1");
  EXPECT_EQ(IniFloatToText(1.5, u'.'), u"1.5");
  EXPECT_EQ(IniFloatToText(1.5, u','), u"1,5");
  EXPECT_EQ(IniFloatToText(4, u','), u"4");
  EXPECT_EQ(IniFloatToText(-0.25, u'.'), u"-0.25");
  EXPECT_EQ(IniFloatToText(1e20, u'.'), u"1E20");
  EXPECT_EQ(IniFloatToText(1e-5, u'.'), u"1E-5");
  for (double v : {0.1, 1.0 / 3, 123456.789, 2.5e-7, -8e15, 1e300})
    for (char16_t sep : {u'.', u','}) {
      std::optional<double> back = IniTextToFloat(IniFloatToText(v, sep), sep);
      ASSERT_TRUE(back.has_value()) << v;
      // The round trip is allowed only a relative error of 1e-14, so the written text must keep
      // nearly all the significant digits of the double.
      EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14) << v;
    }
}

// Names match without regard to case, and numbers may be hex or decimal. Plain colours stop at
// $00FFFFFF. System colours are accepted in both high-byte forms, but only for indices that exist.
// clNone and clDefault have numbers of their own.
TEST(IniValues, ColourNamesAndNumbers) {
  struct Case {
    const char16_t* Text;
    std::optional<TColor> Value;
  } cases[] = {
      {u"clCream", clCream},
      {u"CLCREAM", clCream},
      {u"$00F0FBFF", clCream},
      {u"clWindowText", clWindowText},
      {u"clwindow", clWindow},
      {u"clMoneyGreen", 0xC0DCC0},
      {u"clMenuBar", clMenuBar},
      {u"clBtnFace", clBtnFace},
      {u"$FF00000F", clBtnFace},  // the stored form of system colours
      {u"$8000000F", clBtnFace},  // ours
      {u"$FF00001E", clMenuBar},
      {u"$00b0b0b0", 0xB0B0B0},
      {u"0", clBlack},
      {u"16777215", clWhite},
      {u"clNone", clNone},
      {u"$1FFFFFFF", clNone},
      {u"clDefault", clDefault},
      {u"$20000000", clDefault},
      {u"$01000000", std::nullopt},  // above $00FFFFFF, no colour
      {u"$1FFFFFFE", std::nullopt},
      {u"$FF0000FF", std::nullopt},  // no system colour of that index
      {u"clPink", std::nullopt},
      {u"cl", std::nullopt},
      {u"", std::nullopt},
      {u"red", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(IniTextToColor(c.Text), c.Value) << ToUtf8(c.Text);
}

TEST(IniValues, ColoursThatAreNoColourTakeTheDefault) {
  TIniFile ini;
  ini.WriteString(u"Thumbnailer", u"ThumbBackgroundColor", u"clCream");
  ini.WriteString(u"Thumbnailer", u"FrameColor", u"$7F000000");
  ini.WriteString(u"Thumbnailer", u"Other", u"nonsense");
  EXPECT_EQ(IniReadColor(ini, u"Thumbnailer", u"ThumbBackgroundColor", clWhite), clCream);
  // $7F000000 parses to no colour, so the default is kept, just as for text that is no colour at
  // all.
  EXPECT_EQ(IniReadColor(ini, u"Thumbnailer", u"FrameColor", clGray), clGray);
  EXPECT_EQ(IniReadColor(ini, u"Thumbnailer", u"Other", clBtnShadow), clBtnShadow);
}

TEST(IniValues, ColoursAreWrittenAsResolvedHex) {
  // The output is always $ followed by eight hex digits.
  EXPECT_EQ(IniColorToText(clCream), u"$00F0FBFF");
  EXPECT_EQ(IniColorToText(0x0000AB), u"$000000AB");
  // A system colour is written as its current value, whatever that is here.
  String window = IniColorToText(clWindow);
  EXPECT_EQ(window, u"$" + IntToHex(static_cast<uint32_t>(ColorToRGB(clWindow)), 8));
  // Reading the text back gives the resolved RGB value, not the system colour constant, so the
  // link to the system colour is lost.
  EXPECT_EQ(IniTextToColor(window), ColorToRGB(clWindow));
}

TEST(IniValues, IntegersAndTextThroughTheFile) {
  TIniFile ini;
  IniWriteInteger(ini, u"MainForm", u"Left", -20);
  // The surrounding spaces do not survive writing and reparsing the file bytes, as the read near
  // the end shows.
  IniWriteText(ini, u"ExternalProgram", u"TextEdtiorOption", u"  $F  ");
  EXPECT_EQ(ini.ReadString(u"MainForm", u"Left", u""), u"-20");
  EXPECT_EQ(IniReadInteger(ini, u"MainForm", u"Left", 5), -20);
  EXPECT_EQ(IniReadInteger(ini, u"MainForm", u"Top", 5), 5);
  ini.WriteString(u"MainForm", u"Width", u"");
  // A key present with an empty value reads as the default, just like a missing key.
  EXPECT_EQ(IniReadInteger(ini, u"MainForm", u"Width", 640), 640);
  // Serializing and reparsing checks that the values survive the file's byte form, not only the
  // in-memory object.
  TIniFile again = TIniFile::FromBytes(ini.ToBytes().data(), ini.ToBytes().size());
  EXPECT_EQ(IniReadText(again, u"ExternalProgram", u"TextEdtiorOption", u"x"), u"$F");
  EXPECT_EQ(IniReadText(again, u"ExternalProgram", u"Missing", u"$F"), u"$F");
}

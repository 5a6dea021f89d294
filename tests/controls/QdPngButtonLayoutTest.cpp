/*
 * Checks the button's pure geometry with no window involved. CalcButtonLayout turns a client size,
 * glyph and caption sizes, spacing and layout into glyph, caption and arrow rectangles.
 * CalcDropDownPoint places a drop-down menu's corner on the anchor's own monitor. Each test runs
 * one function over a table of cases and compares whole rectangles or points, with SCOPED_TRACE
 * naming the failing case.
 */
#include "QdUnits/controls/QdPngButtonLayout.h"

#include <gtest/gtest.h>

namespace {

// All cases share an 80 by 40 client and 4 pixels of spacing, so every expected number below
// derives from those two values. Style, Shifted and DownOffsetStyle keep the defaults of
// TQdButtonLayoutParams unless a test sets them.
TQdButtonLayoutParams Params(TButtonLayout layout, TSize caption, TSize glyph = {16, 16}) {
  TQdButtonLayoutParams p;
  p.Client = {80, 40};
  p.Glyph = glyph;
  p.Caption = caption;
  p.Spacing = 4;
  p.Layout = layout;
  return p;
}

TEST(QdPngButtonLayout, GlyphAndCaptionAreCentredAsOneBlock) {
  struct Case {
    TButtonLayout layout;
    TSize caption;
    TSize glyph;
    TRect glyphRect;
    TRect captionRect;
  } cases[] = {
      // (80 - 16 - 30 - 4) / 2 = 15; the caption starts after glyph and spacing.
      {blGlyphLeft, {30, 13}, {16, 16}, Rect(15, 12, 31, 28), Rect(35, 13, 65, 40)},
      {blGlyphRight, {30, 13}, {16, 16}, Rect(49, 12, 65, 28), Rect(15, 13, 45, 40)},
      // (40 - 16 - 13 - 4) / 2 = 3 (toward zero).
      {blGlyphTop, {30, 13}, {16, 16}, Rect(32, 3, 48, 19), Rect(25, 23, 55, 40)},
      // Below the caption, whose rectangle then ends at the glyph.
      {blGlyphBottom, {30, 13}, {16, 16}, Rect(32, 20, 48, 36), Rect(25, 3, 55, 20)},
      // No caption: no spacing, the glyph alone in the middle.
      {blGlyphLeft, {0, 0}, {16, 16}, Rect(32, 12, 48, 28), Rect(48, 20, 48, 40)},
      // No glyph: the caption alone in the middle.
      {blGlyphLeft, {30, 13}, {0, 0}, Rect(25, 20, 25, 20), Rect(25, 13, 55, 40)},
  };
  // The cross axis is halved the same way. With blGlyphLeft the glyph's top is (40 - 16) / 2 = 12
  // and the caption's is (40 - 13) / 2 = 13, and the caption rectangle still runs to the client's
  // bottom at 40. A missing part gets a zero-width rectangle where it would have sat.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " caption " << c.caption.cx);
    const TQdButtonLayout l = CalcButtonLayout(Params(c.layout, c.caption, c.glyph));
    EXPECT_EQ(l.Glyph, c.glyphRect);
    EXPECT_EQ(l.Caption, c.captionRect);
    // The right 18 pixels are reported as the arrow even in the default style, yet only the
    // drop-down style takes them out of the centring, as the next test shows.
    EXPECT_EQ(l.Arrow, Rect(62, 0, 80, 40));
  }
}

TEST(QdPngButtonLayout, TheDropDownArrowTakesEighteenPixelsAtTheRight) {
  TQdButtonLayoutParams p = Params(blGlyphLeft, {0, 0});
  p.Style = pbsDropdown;
  const TQdButtonLayout l = CalcButtonLayout(p);
  EXPECT_EQ(l.Glyph, Rect(23, 12, 39, 28));  // (80 - 18 - 16) / 2
  EXPECT_EQ(l.Arrow, Rect(62, 0, 80, 40));
}

TEST(QdPngButtonLayout, PressedContentMovesByTheDownOffsetStyle) {
  struct Case {
    TQdDownOffsetStyle style;
    bool shifted;
    int dx, dy;
  } cases[] = {
      {dosRight, true, 1, 0},  {dosBottomRight, true, 1, 1}, {dosNone, true, 0, 0},
      {dosRight, false, 0, 0}, {dosBottomRight, false, 0, 0},
  };
  TQdButtonLayoutParams p = Params(blGlyphLeft, {30, 13});
  p.Style = pbsDropdown;
  // The unshifted layout is the baseline, so each case checks only offsets. A style moves the
  // glyph, the caption and the arrow (its bottom included) by the same dx and dy; dosNone, or a
  // button that is not shifted, moves nothing.
  const TQdButtonLayout still = CalcButtonLayout(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " shifted " << c.shifted);
    p.DownOffsetStyle = c.style;
    p.Shifted = c.shifted;
    const TQdButtonLayout l = CalcButtonLayout(p);
    EXPECT_EQ(l.Glyph.Left - still.Glyph.Left, c.dx);
    EXPECT_EQ(l.Glyph.Top - still.Glyph.Top, c.dy);
    EXPECT_EQ(l.Caption.Left - still.Caption.Left, c.dx);
    EXPECT_EQ(l.Caption.Top - still.Caption.Top, c.dy);
    EXPECT_EQ(l.Arrow.Left - still.Arrow.Left, c.dx);
    EXPECT_EQ(l.Arrow.Top - still.Arrow.Top, c.dy);
    EXPECT_EQ(l.Arrow.Bottom - still.Arrow.Bottom, c.dy);
  }
}

TEST(QdPngButtonLayout, TheDropDownPointStaysOnItsOwnMonitor) {
  const TRect primary = Rect(0, 0, 1920, 1080);
  const TRect leftOfPrimary = Rect(-1280, 0, 0, 1024);
  const TRect below = Rect(0, 1080, 1920, 2160);
  struct Case {
    TPoint anchor;
    TRect monitor;
    int menuHeight;
    TPoint expected;
  } cases[] = {
      {{100, 200}, primary, 100, {100, 200}},
      {{-5, 200}, primary, 100, {0, 200}},
      {{2000, 200}, primary, 100, {1920, 200}},
      // A monitor left of the primary one: negative points are its own, not clamped to 0.
      {{-600, 200}, leftOfPrimary, 100, {-600, 200}},
      {{-1300, 200}, leftOfPrimary, 100, {-1280, 200}},
      {{30, 200}, leftOfPrimary, 100, {0, 200}},
      // The room below is measured to the monitor's own bottom.
      {{100, 1900}, below, 200, {100, 1900}},
      {{100, 2000}, below, 200, {100, 1976}},
      {{100, 1000}, primary, 80, {100, 1000}},
      {{100, 1000}, primary, 81, {100, 976}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor.X << "," << c.anchor.Y);
    // X is clamped between the monitor's left and right, with the right edge included, so 2000
    // becomes 1920. When anchor.Y plus the menu height passes the monitor's bottom, the point
    // rises by 24. For example, 1000 + 81 = 1081 > 1080 gives 976, while 1000 + 80 = 1080 still
    // fits and stays.
    EXPECT_EQ(CalcDropDownPoint(c.anchor, 24, c.monitor, c.menuHeight), c.expected);
  }
}

}  // namespace

/*
 * Checks the panel: how its caption is shortened and placed, how its bevels, gradient and disabled
 * caption are painted, how much it repaints on resize, the client area it gives aligned children,
 * and its enter and leave events after a drag. Each test gets a 400 by 200 form, and NewPanel
 * makes a white panel with a blue Tahoma caption, so caption ink can be found as clBlue pixels.
 * FittedPath and TextWidth measure on a 1 by 1 bitmap in the panel's font, the same way the panel
 * measures. IsCaptionTruncated reports what the last caption fitting decided, which CaptionRect or
 * a painting brings about.
 */
#include "QdUnits/controls/QdPanel.h"

#include <cstdlib>
#include <vector>

#include "QdUnits/common/QdDrawUtils.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// A long path, checked below for keeping its drive prefix and its file name when shortened.
const String kPath = u"C:\\Program Files\\KolaPeek2\\Documents\\Pictures\\holiday.png";

class QdPanelTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    FForm = NewForm(400, 200);
  }
  TQdPanel* NewPanel(TRect bounds) {
    auto* panel = CreateComponent<TQdPanel>(FForm);
    panel->SetBoundsRect(bounds);
    panel->SetParent(FForm);
    // A white background and a blue font let the tests tell caption ink from background by colour.
    panel->SetColor(clWhite);
    panel->Font().SetName(u"Tahoma");
    panel->Font().SetHeight(-13);
    panel->Font().SetColor(clBlue);
    return panel;
  }
  // What the panel's caption becomes in a width, measured as the panel measures.
  String FittedPath(TQdPanel* panel, int width) {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font().Assign(panel->Font());
    String fit;
    bool truncated = false;
    // Only the fitted text is needed here, so the truncated flag is discarded.
    FitPathWithEllipsis(scratch.Canvas(), width, panel->Caption(), fit, truncated);
    return fit;
  }
  int TextWidth(TQdPanel* panel, const String& text) {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font().Assign(panel->Font());
    return scratch.Canvas().TextWidth(text);
  }

  TForm* FForm = nullptr;
};

TEST_F(QdPanelTest, APathCaptionIsShortenedInsideAndReportsItUntilItFits) {
  TQdPanel* panel = NewPanel(Bounds(0, 0, 100, 30));
  panel->ViewOptions().SetCaptionEllipsisStyle(esPath);
  panel->SetCaption(kPath);
  // Sized from the path measured in the panel's own font: half of it must shorten.
  const int full = TextWidth(panel, kPath);
  // The form is widened first so the panel can later grow to the full text width plus 10 and still
  // fit inside it.
  FForm->SetClientSize(full + 40, 200);
  // Half the text's width can never hold the whole path, so it must be shortened.
  panel->SetWidth(full / 2);
  PaintWindowed(*panel);
  EXPECT_TRUE(panel->IsCaptionTruncated());

  const String fit = FittedPath(panel, panel->ClientWidth());
  // The path ellipsis keeps the drive prefix "C:\" and puts "...\" in place of the middle folders.
  EXPECT_EQ(fit.substr(0, 7), u"C:\\...\\");
  EXPECT_EQ(fit.substr(fit.size() - 11), u"holiday.png");
  const TRect r = panel->CaptionRect();
  // CaptionRect is as wide as the shortened text, not the whole client area.
  EXPECT_EQ(r.Width(), TextWidth(panel, fit));
  EXPECT_LE(r.Width(), panel->ClientWidth());
  // Centred by default, both ways.
  EXPECT_LE(std::abs(r.Left - (panel->ClientWidth() - r.Right)), 1);

  // Room for the path, the bevels and a little more: it fits.
  panel->SetWidth(full + 10);
  PaintWindowed(*panel);
  EXPECT_FALSE(panel->IsCaptionTruncated());
  EXPECT_EQ(panel->CaptionRect().Width(), TextWidth(panel, kPath));
}

TEST_F(QdPanelTest, AnEndEllipsisAndNoneAtAll) {
  TQdPanel* panel = NewPanel(Bounds(0, 0, 120, 30));
  panel->SetCaption(kPath);
  // The call fits the caption, which updates the flag read below.
  panel->CaptionRect();
  EXPECT_FALSE(panel->IsCaptionTruncated());  // esNone never shortens

  panel->ViewOptions().SetCaptionEllipsisStyle(esEnd);
  const TRect shortened = panel->CaptionRect();
  EXPECT_TRUE(panel->IsCaptionTruncated());
  EXPECT_LE(shortened.Width(), 120);

  // Set back to none, the flag keeps what the last shortening said.
  panel->ViewOptions().SetCaptionEllipsisStyle(esNone);
  // With no ellipsis the rect takes the whole text, wider than the 120-pixel panel.
  EXPECT_GT(panel->CaptionRect().Width(), 120);
  EXPECT_TRUE(panel->IsCaptionTruncated());

  panel->SetShowCaption(false);
  EXPECT_EQ(panel->CaptionRect(), TRect{});
}

TEST_F(QdPanelTest, MarginsMoveALeftAlignedCaptionAndOnlyClipACentredOne) {
  TQdPanel* panel = NewPanel(Bounds(0, 0, 200, 30));
  panel->SetCaption(u"Wide caption text");
  panel->SetAlignment(taLeftJustify);
  panel->ViewOptions().SetCaptionMarginLeft(8);
  auto painted = PaintWindowed(*panel);
  const TRect ink = FindColor(*painted, clBlue);
  ASSERT_FALSE(ink.IsEmpty());
  // The ink starts after the 1-pixel bevel and the 8-pixel margin, with up to 2 pixels allowed for
  // the glyph's own spacing.
  EXPECT_GE(ink.Left, 1 + 8);  // inside the bevel and the margin
  EXPECT_LE(ink.Left, 1 + 8 + 2);
  // CaptionRect reports 8, one less than the ink's lowest start, so it leaves out the bevel pixel.
  EXPECT_EQ(panel->CaptionRect().Left, 8);

  // Centred: the margins do not move the text, they cut it off.
  panel->SetAlignment(taCenter);
  panel->ViewOptions().SetCaptionMarginLeft(0);
  // Taken with no margins, for the centring check at the end.
  const TRect centred = FindColor(*PaintWindowed(*panel), clBlue);
  panel->SetCaption(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  ASSERT_GT(TextWidth(panel, panel->Caption()), 200);  // wider than the panel in any font
  panel->ViewOptions().SetCaptionMarginLeft(60);
  panel->ViewOptions().SetCaptionMarginRight(60);
  const TRect clipped = FindColor(*PaintWindowed(*panel), clBlue);
  // The 60-pixel margins only cut the centred text: the ink stays between x = 61 and 139, yet it
  // still covers at least 200 - 2 - 120 - 4 = 74 pixels.
  EXPECT_GE(clipped.Left, 1 + 60);
  EXPECT_LE(clipped.Right, 200 - 1 - 60);
  EXPECT_GE(clipped.Width(), 200 - 2 - 120 - 4);
  // The sum of the ink's left and right edges within 4 of 200 puts its middle within about 2
  // pixels of the panel's centre.
  EXPECT_LE(std::abs((centred.Left + centred.Right) - 200), 4);
}

TEST_F(QdPanelTest, BevelsGradientAndTheDisabledCaption) {
  TQdPanel* panel = NewPanel(Bounds(0, 0, 100, 40));
  auto raised = PaintWindowed(*panel);
  // A raised outer bevel is light at the top left and dark at the bottom right, and lowering it
  // swaps the two.
  EXPECT_EQ(PixelAt(*raised, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(*raised, 99, 39), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(*raised, 50, 20), clWhite);
  panel->SetBevelOuter(bvLowered);
  auto lowered = PaintWindowed(*panel);
  EXPECT_EQ(PixelAt(*lowered, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(*lowered, 99, 39), ColorToRGB(clBtnHighlight));

  panel->ViewOptions().SetDrawingStyle(dsGradient);
  panel->ViewOptions().SetGradientStartColor(clRed);
  panel->ViewOptions().SetGradientEndColor(clBlue);
  auto gradient = PaintWindowed(*panel);
  // A vertical gradient runs red at the top and blue at the bottom, and a horizontal one runs red
  // at the left and blue at the right.
  EXPECT_GT(GetRValue(PixelAt(*gradient, 50, 1)), 240);
  EXPECT_GT(GetBValue(PixelAt(*gradient, 50, 38)), 240);
  panel->ViewOptions().SetGradientDirection(gdHorizontal);
  gradient = PaintWindowed(*panel);
  EXPECT_GT(GetRValue(PixelAt(*gradient, 1, 20)), 240);
  EXPECT_GT(GetBValue(PixelAt(*gradient, 98, 20)), 240);

  panel->ViewOptions().SetDrawingStyle(dsNormal);
  panel->SetCaption(u"Off");
  panel->SetEnabled(false);
  auto disabled = PaintWindowed(*panel);
  EXPECT_TRUE(FindColor(*disabled, clBlue).IsEmpty());
  // A disabled caption is drawn in clGrayText rather than the font's blue.
  EXPECT_FALSE(FindColor(*disabled, ColorToRGB(clGrayText)).IsEmpty());
}

TEST_F(QdPanelTest, AGradientPanelRepaintsWholeWhenResized) {
  struct Case {
    TPanelDrawingStyle style;
    bool whole;
  } cases[] = {{dsNormal, false}, {dsGradient, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TQdPanel* panel = NewPanel(Bounds(0, 0, 100, 40));
    // Full repaint is off, so only the gradient style may invalidate the whole panel when it
    // grows.
    panel->SetFullRepaint(false);
    panel->ViewOptions().SetDrawingStyle(c.style);
    Pump();
    ValidateRect(panel->Handle(), nullptr);
    panel->SetWidth(150);
    RECT update{};
    GetUpdateRect(panel->Handle(), &update, FALSE);
    // Widening from 100 to 150 leaves an update region that ends at 150 in both cases, but it
    // starts at 0 only for the gradient.
    EXPECT_EQ(update.left == 0, c.whole);
    EXPECT_EQ(update.right, 150);
    // Freed so that each case starts with a new panel.
    panel->Free();
  }
}

TEST_F(QdPanelTest, AlignedChildrenStayInsideBevelAndBorder) {
  TQdPanel* panel = NewPanel(Bounds(0, 0, 100, 40));
  panel->SetBorderWidth(2);
  panel->SetBevelInner(bvLowered);
  auto* child = CreateComponent<TQdPanel>(FForm);
  child->SetAlign(alClient);
  child->SetParent(panel);
  // The child is inset by 4 on each side: 1 for the outer bevel, 2 for the border and 1 for the
  // inner bevel.
  EXPECT_EQ(child->BoundsRect(), Rect(4, 4, 96, 36));  // outer bevel, border, inner bevel
}

TEST_F(QdPanelTest, EnterAndLeaveFollowTheCursorAfterADragThatEndedElsewhere) {
  TQdPanel* panel = NewPanel(Bounds(10, 10, 100, 40));
  std::vector<String> events;
  panel->OnMouseEnter = [&](TComponent*) { events.push_back(u"enter"); };
  panel->OnMouseLeave = [&](TComponent*) { events.push_back(u"leave"); };
  const TPoint outside = FForm->ClientToScreen({300, 150});
  // The cursor is placed outside the panel, at form client (300, 150).
  SetCursorPos(outside.X, outside.Y);
  SendMouse(*panel, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  // The button goes up at (290, 140), outside the panel's 100 by 40 area, so the panel must report
  // leave as its last event.
  SendMouse(*panel, WM_LBUTTONUP, 290, 140);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), u"leave");
  // The cursor is moved away again so later tests do not start with it over the form.
  SetCursorPos(0, 0);
}

}  // namespace

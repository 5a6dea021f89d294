/*
 * Drives TQdSplitter with mouse messages on a 300 by 200 form. Panels are aligned to an edge, and
 * a splitter is placed beside a neighbour and aligned the same way. Presses, moves and releases
 * then check how the neighbour is resized, how MinSize, snapping and the OnCanResize veto limit
 * it, and what the grab paints. The fixture records sizing and enter or leave events as strings in
 * FEvents, so tests compare both the events and their order.
 */
#include "QdUnits/controls/QdSplitter.h"

#include <vector>

#include "QdUnits/controls/QdPanel.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class QdSplitterTest : public GuiTest {
 protected:
  // Each test gets a fresh form that owns every panel and splitter the helpers create.
  void SetUp() override {
    GuiTest::SetUp();
    FForm = NewForm(300, 200);
  }
  // Only the size along the alignment's axis is set, so the size passed for alClient is unused.
  TQdPanel* NewPanel(TAlign align, int size) {
    auto* panel = CreateComponent<TQdPanel>(FForm);
    if (align == alLeft || align == alRight) panel->SetWidth(size);
    if (align == alTop || align == alBottom) panel->SetHeight(size);
    panel->SetAlign(align);
    panel->SetParent(FForm);
    return panel;
  }
  // A splitter aligned like its neighbour, placed just after it.
  TQdSplitter* NewSplitter(TAlign align, TQdPanel* neighbour) {
    auto* splitter = CreateComponent<TQdSplitter>(FForm);
    // The splitter is placed unaligned at the neighbour's outer edge first, then aligned, which
    // lands it next to that neighbour. It is 3 pixels thick, and the aligned length replaces the
    // 10.
    splitter->SetAlign(alNone);
    const TRect n = neighbour->BoundsRect();
    switch (align) {
      case alLeft: splitter->SetBounds(n.Right, 0, 3, 10); break;
      case alRight: splitter->SetBounds(n.Left - 3, 0, 3, 10); break;
      case alTop: splitter->SetBounds(0, n.Bottom, 10, 3); break;
      // This branch covers alBottom, placing the splitter 3 pixels above the neighbour.
      default: splitter->SetBounds(0, n.Top - 3, 10, 3); break;
    }
    splitter->SetParent(FForm);
    splitter->SetAlign(align);
    splitter->OnEnterSizing = [this](TComponent*) { FEvents.push_back(u"enter sizing"); };
    splitter->OnExitSizing = [this](TComponent*) { FEvents.push_back(u"exit sizing"); };
    return splitter;
  }
  // Mouse messages in the form's coordinates, at a point of the splitter.
  void Mouse(TQdSplitter* s, UINT msg, int dx, int dy, WPARAM keys = 0) {
    // The +1 lands inside the splitter's first pixel, and dx and dy offset the mouse from there,
    // so a move to form x means a left width of x - 1.
    SendMouse(*FForm, msg, s->Left() + 1 + dx, s->Top() + 1 + dy, keys);
  }

  TForm* FForm = nullptr;
  std::vector<String> FEvents;
};

// The press at 101 is inside the splitter at 100. Each 20-pixel move widens the left panel during
// the drag, and after release the client panel starts at 140 + 3 = 143.
TEST_F(QdSplitterTest, DraggingResizesTheNeighbourLiveAndTheSplitterFollows) {
  TQdPanel* left = NewPanel(alLeft, 100);
  TQdSplitter* splitter = NewSplitter(alLeft, left);
  TQdPanel* rest = NewPanel(alClient, 0);
  EXPECT_EQ(splitter->Left(), 100);
  EXPECT_EQ(splitter->Cursor(), crSizeWE);

  SendMouse(*FForm, WM_LBUTTONDOWN, 101, 50, MK_LBUTTON);
  EXPECT_EQ(FEvents, (std::vector<String>{u"enter sizing"}));
  SendMouse(*FForm, WM_MOUSEMOVE, 121, 50, MK_LBUTTON);
  EXPECT_EQ(left->Width(), 120);
  EXPECT_EQ(splitter->Left(), 120);
  SendMouse(*FForm, WM_MOUSEMOVE, 141, 50, MK_LBUTTON);
  EXPECT_EQ(left->Width(), 140);
  SendMouse(*FForm, WM_LBUTTONUP, 141, 50);
  EXPECT_EQ(FEvents, (std::vector<String>{u"enter sizing", u"exit sizing"}));
  EXPECT_EQ(rest->Left(), 143);
  EXPECT_EQ(rest->Width(), 300 - 143);

  // Moves after the release size nothing.
  SendMouse(*FForm, WM_MOUSEMOVE, 200, 50);
  EXPECT_EQ(left->Width(), 140);
}

// A right press still brackets the enter and exit sizing events, but the width stays 100.
TEST_F(QdSplitterTest, ARightButtonPressFiresTheSizingEventsButSizesNothing) {
  TQdPanel* left = NewPanel(alLeft, 100);
  TQdSplitter* splitter = NewSplitter(alLeft, left);
  Mouse(splitter, WM_RBUTTONDOWN, 0, 0, MK_RBUTTON);
  Mouse(splitter, WM_MOUSEMOVE, 1, 0, MK_RBUTTON);
  Mouse(splitter, WM_RBUTTONUP, 1, 0);
  EXPECT_EQ(FEvents, (std::vector<String>{u"enter sizing", u"exit sizing"}));
  EXPECT_EQ(left->Width(), 100);
}

TEST_F(QdSplitterTest, SizesAreLimitedByMinSizeTheParentAndTheOwner) {
  TQdPanel* left = NewPanel(alLeft, 100);
  TQdSplitter* splitter = NewSplitter(alLeft, left);
  NewPanel(alClient, 0);
  struct Case {
    bool autoSnap;
    int target;  // where the mouse goes, in the form
    int expected;
  } cases[] = {
      {false, 10, 30},   // not below MinSize
      {true, 10, 0},     // snapped shut
      {false, 290, 267},  // the rest keeps MinSize: 300 - 30 - 3
  };
  // MinSize keeps its default, which these rows show to be 30.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    left->SetWidth(100);
    splitter->SetAutoSnap(c.autoSnap);
    Mouse(splitter, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
    SendMouse(*FForm, WM_MOUSEMOVE, c.target, 50, MK_LBUTTON);
    SendMouse(*FForm, WM_LBUTTONUP, c.target, 50);
    EXPECT_EQ(left->Width(), c.expected);
  }

  // The owner refuses some sizes: the last accepted one stays.
  left->SetWidth(100);
  std::vector<int> asked;
  // The handler sees each proposed width and may refuse it. 199 is refused, so the last accepted
  // 150 stays, after the moves to 151 and 200 proposed 150 and 199.
  splitter->OnCanResize = [&](TComponent*, int& size, bool& accept) {
    asked.push_back(size);
    accept = size >= 90 && size <= 150;
  };
  Mouse(splitter, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
  SendMouse(*FForm, WM_MOUSEMOVE, 151, 50, MK_LBUTTON);
  SendMouse(*FForm, WM_MOUSEMOVE, 200, 50, MK_LBUTTON);
  SendMouse(*FForm, WM_LBUTTONUP, 200, 50);
  EXPECT_EQ(left->Width(), 150);
  EXPECT_EQ(asked, (std::vector<int>{150, 199}));
}

// Right and bottom neighbours grow as the mouse moves away from their edge: -20 widens the right
// panel from 80 to 100, its left moves to 200, and -30 raises the bottom panel from 50 to 80.
TEST_F(QdSplitterTest, RightAndBottomSplittersGrowTheirNeighbourTowardsTheSplitter) {
  TQdPanel* right = NewPanel(alRight, 80);
  TQdSplitter* vertical = NewSplitter(alRight, right);
  TQdPanel* bottom = NewPanel(alBottom, 50);
  TQdSplitter* horizontal = NewSplitter(alBottom, bottom);
  NewPanel(alClient, 0);
  EXPECT_EQ(vertical->Left(), 300 - 80 - 3);
  EXPECT_EQ(horizontal->Top(), 200 - 50 - 3);

  Mouse(vertical, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
  Mouse(vertical, WM_MOUSEMOVE, -20, 0, MK_LBUTTON);
  Mouse(vertical, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(right->Width(), 100);
  EXPECT_EQ(right->Left(), 200);

  Mouse(horizontal, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
  Mouse(horizontal, WM_MOUSEMOVE, 0, -30, MK_LBUTTON);
  Mouse(horizontal, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(bottom->Height(), 80);
  EXPECT_EQ(horizontal->Top(), 200 - 80 - 3);
}

TEST_F(QdSplitterTest, WithoutLiveUpdateTheNeighbourIsSizedOnRelease) {
  TQdPanel* left = NewPanel(alLeft, 100);
  TQdSplitter* splitter = NewSplitter(alLeft, left);
  // With rsNone, moves only track the mouse. The width changes once on release, from the release
  // offset, to 100 + 40.
  splitter->SetResizeStyle(rsNone);
  Mouse(splitter, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
  Mouse(splitter, WM_MOUSEMOVE, 25, 0, MK_LBUTTON);
  EXPECT_EQ(left->Width(), 100);
  Mouse(splitter, WM_MOUSEMOVE, 40, 0, MK_LBUTTON);
  Mouse(splitter, WM_LBUTTONUP, 40, 0);
  EXPECT_EQ(left->Width(), 140);
}

TEST_F(QdSplitterTest, TheGrabShowsFiveRaisedDotsAcrossTheSplitter) {
  const TColor back = 0x336699;
  const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
  TQdPanel* left = NewPanel(alLeft, 100);
  TQdSplitter* splitter = NewSplitter(alLeft, left);
  splitter->SetColor(back);
  splitter->SetWidth(9);
  // The dots span 19 pixels, centred along the splitter.
  const int y = (splitter->Height() - 19) / 2;  // five dots of 3 with 1 between
  // With the grab off, a point inside the first dot shows plain background.
  EXPECT_EQ(PixelAt(*PaintGraphic(*splitter, clBlack), 4, y + 1), back);  // no grab by default
  splitter->SetShowGrab(true);
  auto column = PaintGraphic(*splitter, clBlack);
  // (9 - 3) / 2 = 3 across, a dot every 4 pixels down: light top-left, dark bottom-right.
  EXPECT_EQ(FindColor(*column, light), Rect(3, y, 5, y + 18));
  EXPECT_EQ(FindColor(*column, dark), Rect(4, y + 1, 6, y + 19));
  EXPECT_EQ(PixelAt(*column, 4, y + 1), light);
  EXPECT_EQ(PixelAt(*column, 5, y + 2), dark);

  // A top splitter lays the same dots along its width, (7 - 3) / 2 = 2 pixels down.
  TQdPanel* top = NewPanel(alTop, 40);
  TQdSplitter* across = NewSplitter(alTop, top);
  across->SetColor(back);
  across->SetHeight(7);
  across->SetShowGrab(true);
  ASSERT_EQ(across->Width(), 300);
  auto row = PaintGraphic(*across, clBlack);
  const int x = (across->Width() - 19) / 2;
  EXPECT_EQ(FindColor(*row, light), Rect(x, 2, x + 18, 4));
}

// Moving onto the splitter fires enter, and a later move reported by the left panel fires leave.
TEST_F(QdSplitterTest, EnterAndLeaveEventsFire) {
  TQdPanel* left = NewPanel(alLeft, 100);
  TQdSplitter* splitter = NewSplitter(alLeft, left);
  NewPanel(alClient, 0);
  splitter->OnMouseEnter = [this](TComponent*) { FEvents.push_back(u"enter"); };
  splitter->OnMouseLeave = [this](TComponent*) { FEvents.push_back(u"leave"); };
  // The form's own area between the controls: a point on the splitter comes from the form.
  Mouse(splitter, WM_MOUSEMOVE, 0, 0);
  SendMouse(*left, WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(FEvents, (std::vector<String>{u"enter", u"leave"}));
}

}  // namespace

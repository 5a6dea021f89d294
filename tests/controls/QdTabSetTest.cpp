/*
 * Tests a tab strip control by sending it mouse, wheel, drag, hint and focus messages and reading
 * pixels from bitmaps of what it paints. The fixture opens one form kept topmost and builds strips
 * whose gradients are flat, one colour per state, so a single pixel inside a tab tells how the tab
 * was drawn. Every OnTabSelected call of a strip made by NewStrip is appended to FSelections,
 * which tests clear before the events they want to count. The Mouse helpers move the real cursor
 * as well as sending the message. DragMouse sends to the window holding the drag's capture,
 * because once a drag starts the strip no longer gets the mouse.
 */
#include "QdUnits/controls/QdTabSet.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/ui/DragControl.h"
#include "platform/ui/Hints.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/Timer.h"
#include "QdUnits/controls/QdAlphaUpDownButton.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// A drag finds its target by the window under the mouse; other programs' windows on the
// same desktop (tests running beside these) must not be there.
void KeepOnTop(TForm& form, TPoint place) {
  // SWP_NOSIZE keeps the size NewForm gave and SWP_NOACTIVATE raises the form without activating
  // it; the pump lets the move settle before any test reads positions.
  SetWindowPos(form.Handle(), HWND_TOPMOST, place.X, place.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
}

// Uniform gradients, so a tab's inside is one colour whatever the direction.
constexpr TColor kBar = 0x404040;
// The state colours differ from each other and from the bar and border, so an exact pixel
// comparison tells which state painted a tab.
constexpr TColor kActive = 0x30C030;
constexpr TColor kInactive = 0xC03030;
constexpr TColor kHot = 0x3030C0;
constexpr TColor kBorder = 0x101010;
// The markers' opaque pixels.
constexpr TColor kMarker = RGBColor(0x5A, 0x34, 0x14);
// Glyphs in four colours.
constexpr TColor kGlyphActive = 0xFF8000;
constexpr TColor kGlyphInactive = 0x808000;
constexpr TColor kGlyphHot = 0x00FFFF;
constexpr TColor kGlyphDown = 0xFF00FF;

const TTabPosition kEdges[] = {tpTop, tpBottom, tpLeft, tpRight};

// The names array and the expected[] table in the first test are indexed by the position's value,
// so both assume tpTop, tpBottom, tpLeft and tpRight are 0 to 3 in that order.
const char* EdgeName(TTabPosition p) {
  static const char* names[] = {"top", "bottom", "left", "right"};
  return names[p];
}

// One OnTabSelected call: the tab's caption and whether it became selected or lost the selection;
// the defaulted == lets whole vectors of calls be compared with EXPECT_EQ.
struct TSelection {
  String Caption;
  bool Selected;
  friend bool operator==(const TSelection&, const TSelection&) = default;
};

class QdTabSetTest : public GuiTest {
 protected:
  // The cursor is parked at the screen's corner, away from the form placed at 700, 560, so no tab
  // starts out hot from where an earlier test left the mouse.
  void SetUp() override {
    GuiTest::SetUp();
    SetCursorPos(0, 0);
    FForm = NewForm(480, 360);
    KeepOnTop(*FForm, {700, 560});
  }
  void TearDown() override {
    // Cancels any drag an early-returning assertion left running before the base teardown, so the
    // next test does not start mid-drag.
    CancelDrag();
    SetCursorPos(0, 0);
    GuiTest::TearDown();
  }

  // Tabs are captioned "A", "B", "C"… by adding i to the character code, so Captions() shows the
  // order after moves, closes and reopens.
  TQdTabSet* NewStrip(TTabPosition position, int tabs) {
    auto* strip = CreateComponent<TQdTabSet>(FForm);
    strip->SetParent(FForm);
    TTabOptions& o = strip->TabOptions();
    o.SetTabPosition(position);
    o.SetBarStartColor(kBar);
    o.SetBarEndColor(kBar);
    o.SetActiveStartColor(kActive);
    o.SetActiveEndColor(kActive);
    o.SetInactiveStartColor(kInactive);
    o.SetInactiveEndColor(kInactive);
    o.SetHotStartColor(kHot);
    o.SetHotEndColor(kHot);
    o.SetBorderColor(kBorder);
    strip->Font().SetColor(clBlack);
    for (int i = 0; i < tabs; ++i) strip->AddTab(String(1, char16_t(u'A' + i)));
    strip->SetTabIndex(0);
    // The handler is attached after SetTabIndex(0), so the initial selection never appears in
    // FSelections.
    strip->OnTabSelected = [this](TComponent*, TQdTab* tab, bool selected) {
      FSelections.push_back({tab->Caption(), selected});
    };
    // Pumping lets the strip align to its edge and lay out before the caller reads sizes or tab
    // rectangles.
    Pump();
    return strip;
  }
  // Each glyph is one 10 by 10 block in its own colour, so the pixel at a glyph's centre shows
  // which of the four states was drawn.
  void SetGlyphs(TQdTabSet* strip) {
    strip->SetGlyphActive(*MakeGlyph(10, 10, kGlyphActive));
    strip->SetGlyphInactive(*MakeGlyph(10, 10, kGlyphInactive));
    strip->SetGlyphHot(*MakeGlyph(10, 10, kGlyphHot));
    strip->SetGlyphDown(*MakeGlyph(10, 10, kGlyphDown));
  }

  // A point inside tab i away from its caption and glyph.
  static TPoint Inside(TQdTabSet* strip, int i) {
    // For the first top tab, Bounds(0, 2, 100, 24), this gives (0 + 300 / 5, 2 + 12) = (60, 14):
    // right of a left-side caption and left of the glyph, which ends 4 pixels before the tab's
    // right side (86 to 96).
    const TRect r = strip->GetTabRect(i);
    return {r.Left + r.Width() * 3 / 5, r.Top + r.Height() / 2};
  }
  static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  static TColor TabColour(TQdTabSet* strip, int i) {
    // Paints afresh on every call, so the colour reflects the state after the last message sent.
    auto painted = PaintWindowed(*strip);
    const TPoint p = Inside(strip, i);
    return PixelAt(*painted, p.X, p.Y);
  }

  // The cursor is put where the message says, so that the system's own tracking of the
  // mouse (leaving the window) agrees with the messages.
  static void Mouse(TQdTabSet* strip, UINT msg, TPoint p, WPARAM keys = 0) {
    // The message carries client coordinates; only SetCursorPos needs the screen point.
    const TPoint screen = strip->ClientToScreen(p);
    SetCursorPos(screen.X, screen.Y);
    SendMouse(*strip, msg, p.X, p.Y, keys);
  }
  // The move comes first so the strip sees the tab as hot before the press, as with a real mouse;
  // the extra keys go with both press and release.
  static void Click(TQdTabSet* strip, TPoint p, WPARAM extraKeys = 0) {
    Mouse(strip, WM_MOUSEMOVE, p);
    Mouse(strip, WM_LBUTTONDOWN, p, MK_LBUTTON | extraKeys);
    Mouse(strip, WM_LBUTTONUP, p, extraKeys);
  }
  // While dragging, the mouse goes to the window that holds it.
  static void DragMouse(TQdTabSet* strip, UINT msg, TPoint p, WPARAM keys = 0) {
    // An ASSERT inside a helper only returns from the helper, so the test goes on after a failure
    // here.
    HWND capture = DragCaptureWindow();
    ASSERT_NE(capture, nullptr);
    const TPoint screen = strip->ClientToScreen(p);
    SetCursorPos(screen.X, screen.Y);
    POINT c{screen.X, screen.Y};
    ScreenToClient(capture, &c);
    // The strip's client point goes to the screen and then to the capture window's client area,
    // since that window's origin is not the strip's; keys travel in wParam as in any mouse
    // message.
    SendMessageW(capture, msg, keys, PointToLParam({c.x, c.y}));
  }
  // Reads captions in the strip's current order, for comparing after moves, closes and reopens.
  static std::vector<String> Captions(TQdTabSet* strip) {
    std::vector<String> captions;
    for (int i = 0; i < strip->Tabs().Count(); ++i) captions.push_back(strip->Tabs().Items(i)->Caption());
    return captions;
  }

  TForm* FForm = nullptr;
  // Filled by the OnTabSelected handler of every strip NewStrip built; a test that loops over
  // edges or expects an empty list clears it first.
  std::vector<TSelection> FSelections;
};

TEST_F(QdTabSetTest, TabsArePaintedOnEveryEdgeWithTheCurrentTabOpenIntoTheContent) {
  for (TTabPosition edge : kEdges) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 3);
    const bool horizontal = edge == tpTop || edge == tpBottom;
    // Along its edge: the whole width (height) of the form; across it one tab and 2 pixels.
    if (horizontal) {
      // Tabs here are 24 high and 100 wide (see expected[] below), so the strip is 26 high on a
      // horizontal edge and 102 wide on a vertical one.
      EXPECT_EQ(strip->Width(), FForm->ClientWidth());
      EXPECT_EQ(strip->Height(), 26);
      EXPECT_EQ(strip->Top(), edge == tpTop ? 0 : FForm->ClientHeight() - 26);
    } else {
      EXPECT_EQ(strip->Height(), FForm->ClientHeight());
      EXPECT_EQ(strip->Width(), 102);
      EXPECT_EQ(strip->Left(), edge == tpLeft ? 0 : FForm->ClientWidth() - 102);
    }
    auto painted = PaintWindowed(*strip);
    EXPECT_EQ(PixelAt(*painted, Inside(strip, 0).X, Inside(strip, 0).Y), kActive);
    EXPECT_EQ(PixelAt(*painted, Inside(strip, 1).X, Inside(strip, 1).Y), kInactive);
    // Three tabs take 300 pixels of the 480-wide form, or 72 of its 360 height, so the strip's
    // last pixel lies past every tab.
    EXPECT_EQ(PixelAt(*painted, strip->Width() - 1, strip->Height() - 1), kBar);  // beyond the tabs

    // The 2 pixels of bar lie on the far side from the content.
    const TRect first = strip->GetTabRect(0);
    // Indexed by edge: a top strip's tabs start at y 2 with the bar above, a left strip's at x 2;
    // bottom and right strips start at 0 with the bar beyond them. Tabs stay 100 by 24 on every
    // edge.
    const TRect expected[] = {Bounds(0, 2, 100, 24), Bounds(0, 0, 100, 24), Bounds(2, 0, 100, 24),
                              Bounds(0, 0, 100, 24)};
    EXPECT_EQ(first, expected[edge]);

    // The current tab's outline is open on the content side, another tab's closed.
    const TRect second = strip->GetTabRect(1);
    // The pixel on the tab's side facing the content; Right and Bottom are exclusive, hence the
    // minus 1.
    auto contentEdge = [&](const TRect& r) -> TPoint {
      switch (edge) {
        case tpTop: return {Centre(r).X, r.Bottom - 1};
        case tpBottom: return {Centre(r).X, r.Top};
        case tpLeft: return {r.Right - 1, Centre(r).Y};
        default: return {r.Left, Centre(r).Y};
      }
    };
    EXPECT_EQ(PixelAt(*painted, contentEdge(first).X, contentEdge(first).Y), kActive);
    // A tab that is not current is closed by its border there, so only the absence of its fill is
    // checked.
    EXPECT_NE(PixelAt(*painted, contentEdge(second).X, contentEdge(second).Y), kInactive);
    strip->Free();
  }
}

TEST_F(QdTabSetTest, APressSelectsTheTabUnlessVetoedOrModified) {
  for (TTabPosition edge : kEdges) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 3);
    std::vector<String> downs;
    // Counts presses whatever they select, to show modified and other-button presses are still
    // reported.
    strip->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) { downs.push_back(u"down"); };

    Click(strip, Inside(strip, 2));
    EXPECT_EQ(strip->TabIndex(), 2);
    // One click makes two calls: the old tab A loses the selection first, then C gains it.
    EXPECT_EQ(FSelections, (std::vector<TSelection>{{u"A", false}, {u"C", true}}));
    EXPECT_EQ(TabColour(strip, 2), kActive);
    EXPECT_EQ(TabColour(strip, 0), kInactive);

    // Shift, Ctrl and the other buttons select nothing (the press is still reported).
    FSelections.clear();
    Click(strip, Inside(strip, 1), MK_SHIFT);
    Click(strip, Inside(strip, 1), MK_CONTROL);
    Mouse(strip, WM_RBUTTONDOWN, Inside(strip, 1), MK_RBUTTON);
    Mouse(strip, WM_RBUTTONUP, Inside(strip, 1));
    Mouse(strip, WM_MBUTTONDOWN, Inside(strip, 1), MK_MBUTTON);
    Mouse(strip, WM_MBUTTONUP, Inside(strip, 1));
    EXPECT_EQ(strip->TabIndex(), 2);
    EXPECT_TRUE(FSelections.empty());
    // Five presses: the first click on C, the Shift and Ctrl clicks, and the right and middle
    // presses.
    EXPECT_EQ(downs.size(), 5u);

    // A veto keeps the current tab and watches for no drag.
    strip->OnTabBeforeSelect = [](TComponent*, bool& allow) { allow = false; };
    Mouse(strip, WM_MOUSEMOVE, Inside(strip, 0));
    Mouse(strip, WM_LBUTTONDOWN, Inside(strip, 0), MK_LBUTTON);
    EXPECT_EQ(strip->TabIndex(), 2);
    EXPECT_FALSE(strip->DragTracking());
    // A one-pixel move left starts a drag at once when the strip is tracking, so this would drag
    // if the veto had left tracking on.
    Mouse(strip, WM_MOUSEMOVE, {Inside(strip, 0).X - 1, Inside(strip, 0).Y}, MK_LBUTTON);
    EXPECT_FALSE(Dragging());
    Mouse(strip, WM_LBUTTONUP, Inside(strip, 0));
    EXPECT_TRUE(FSelections.empty());
    EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"B", u"C"}));
    strip->Free();
    // Clears before the next edge's strip so its calls are the only ones checked.
    FSelections.clear();
  }
}

TEST_F(QdTabSetTest, AnErrorInThePressReachesTheApplicationAndLeavesNoDragOrGlyphPress) {
  TQdTabSet* strip = NewStrip(tpTop, 3);
  SetGlyphs(strip);
  ReportedErrors().clear();
  strip->OnTabSelected = [](TComponent*, TQdTab*, bool) { throw std::runtime_error("selection failed"); };
  Mouse(strip, WM_MOUSEMOVE, Inside(strip, 1));
  Mouse(strip, WM_LBUTTONDOWN, Inside(strip, 1), MK_LBUTTON);
  // OnTabSelected throws on its first call during the press; the error must reach the
  // application's handler rather than leave SendMessage.
  ASSERT_EQ(ReportedErrors().size(), 1u);
  EXPECT_EQ(ReportedErrors()[0], u"selection failed");
  EXPECT_FALSE(strip->DragTracking());
  // The same one-pixel leftward move that starts a drag when tracking is on.
  Mouse(strip, WM_MOUSEMOVE, {Inside(strip, 1).X - 1, Inside(strip, 1).Y}, MK_LBUTTON);
  EXPECT_FALSE(Dragging());
  Mouse(strip, WM_LBUTTONUP, Inside(strip, 1));
  ReportedErrors().clear();
}

TEST_F(QdTabSetTest, TheTabUnderTheMouseIsHotUntilTheMouseLeaves) {
  for (TTabPosition edge : kEdges) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 3);
    Mouse(strip, WM_MOUSEMOVE, Inside(strip, 1));
    EXPECT_EQ(strip->HotIndex(), 1);
    EXPECT_EQ(TabColour(strip, 1), kHot);
    Mouse(strip, WM_MOUSEMOVE, Inside(strip, 0));  // the current tab keeps its colours
    EXPECT_EQ(strip->HotIndex(), 0);
    EXPECT_EQ(TabColour(strip, 0), kActive);
    EXPECT_EQ(TabColour(strip, 1), kInactive);
    Mouse(strip, WM_MOUSEMOVE, Inside(strip, 2));
    // Sent directly in place of the system's leave notice, which the strip would receive from its
    // own mouse tracking.
    SendMessageW(strip->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(strip->HotIndex(), -1);
    EXPECT_EQ(TabColour(strip, 2), kInactive);
    strip->Free();
  }
}

TEST_F(QdTabSetTest, AGlyphGoesHotAndDownAndClicksOnlyWhenReleasedOnIt) {
  for (TTabPosition edge : kEdges) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 3);
    SetGlyphs(strip);
    std::vector<int> clicks;
    strip->OnGlyphClick = [&](TComponent*, int index) { clicks.push_back(index); };
    const TRect glyph = strip->GetGlyphRect(1);
    // Ten wide, as SetGlyphs made it; the glyph ends 4 pixels inside the tab's right side.
    ASSERT_EQ(glyph.Width(), 10);
    const TRect tab = strip->GetTabRect(1);
    EXPECT_EQ(glyph.Right, tab.Right - 4);
    const TPoint in = Centre(glyph);
    auto glyphColour = [&] {
      auto painted = PaintWindowed(*strip);
      return PixelAt(*painted, in.X, in.Y);
    };
    EXPECT_EQ(glyphColour(), kGlyphInactive);
    // Tab 0 is current, so its glyph shows the active image while tab 1 shows the inactive one.
    EXPECT_EQ(PixelAt(*PaintWindowed(*strip), Centre(strip->GetGlyphRect(0)).X, Centre(strip->GetGlyphRect(0)).Y),
              kGlyphActive);

    Mouse(strip, WM_MOUSEMOVE, in);
    EXPECT_EQ(glyphColour(), kGlyphHot);
    Mouse(strip, WM_LBUTTONDOWN, in, MK_LBUTTON);
    EXPECT_EQ(glyphColour(), kGlyphDown);
    EXPECT_EQ(strip->TabIndex(), 0);  // a glyph press selects nothing
    Mouse(strip, WM_LBUTTONUP, in);
    EXPECT_EQ(clicks, std::vector<int>{1});
    // After the release the cursor is still on the glyph, so it goes back to hot rather than
    // resting.
    EXPECT_EQ(glyphColour(), kGlyphHot);

    // Released outside the glyph: nothing fires and the glyph rests again.
    Mouse(strip, WM_LBUTTONDOWN, in, MK_LBUTTON);
    const TPoint out = Inside(strip, 1);
    Mouse(strip, WM_MOUSEMOVE, out, MK_LBUTTON);
    EXPECT_EQ(glyphColour(), kGlyphDown);  // held down while the press lasts
    Mouse(strip, WM_LBUTTONUP, out);
    EXPECT_EQ(clicks, std::vector<int>{1});
    // Tab 1 is not current and the cursor left the glyph, so the glyph shows its inactive image.
    EXPECT_EQ(glyphColour(), kGlyphInactive);

    // Moving from a hot glyph onto another tab leaves no hot glyph behind.
    Mouse(strip, WM_MOUSEMOVE, in);
    Mouse(strip, WM_MOUSEMOVE, Inside(strip, 2));
    EXPECT_EQ(glyphColour(), kGlyphInactive);
    strip->Free();
  }
}

TEST_F(QdTabSetTest, DraggingMovesTheTabWithTheMarkerWhereItWillGoAndNoSelectionEvents) {
  for (TTabPosition edge : kEdges) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 4);
    // B becomes current; the drag below moves the current tab.
    Click(strip, Inside(strip, 1));  // B is current
    FSelections.clear();
    const TPoint from = Inside(strip, 1);
    Mouse(strip, WM_MOUSEMOVE, from);
    Mouse(strip, WM_LBUTTONDOWN, from, MK_LBUTTON);
    EXPECT_TRUE(strip->DragTracking());
    // Left of the press point, so the drag starts without reaching the threshold.
    Mouse(strip, WM_MOUSEMOVE, {from.X - 1, from.Y}, MK_LBUTTON);
    ASSERT_TRUE(Dragging());
    EXPECT_EQ(DragSource(), strip);

    // Over tab 3, beyond the current tab: the marker at the tab's far end.
    DragMouse(strip, WM_MOUSEMOVE, Inside(strip, 3), MK_LBUTTON);
    EXPECT_EQ(strip->DragIndex(), 3);
    const TRect t = strip->GetTabRect(3);
    TPoint marker;
    // A 10 by 10 box centred on the tab's far end along the edge and set back from its content
    // side. For tab 3 on the top edge, rect (300, 2, 400, 26), the box is x 395 to 405 and y 15 to
    // 25.
    switch (edge) {
      case tpTop: marker = {t.Right - 5, t.Top + 24 - 11}; break;
      case tpBottom: marker = {t.Right - 5, t.Top + 1}; break;
      case tpLeft: marker = {t.Left + 100 - 11, t.Bottom - 5}; break;
      case tpRight: marker = {t.Left + 1, t.Bottom - 5}; break;
    }
    auto painted = PaintWindowed(*strip);
    const TRect found = FindColor(*painted, kMarker);
    ASSERT_FALSE(found.IsEmpty());
    const TRect box = Bounds(marker.X, marker.Y, 10, 10);
    EXPECT_GE(found.Left, box.Left);
    EXPECT_GE(found.Top, box.Top);
    EXPECT_LE(found.Right, box.Right);
    EXPECT_LE(found.Bottom, box.Bottom);
    // At least 16 pixels, such as a 4 by 4 block, so a stray pixel of that colour is not taken for
    // the marker.
    EXPECT_GE(found.Width() * found.Height(), 16);

    // Over tab 0, before the current tab: at its near end.
    DragMouse(strip, WM_MOUSEMOVE, Inside(strip, 0), MK_LBUTTON);
    const TRect t0 = strip->GetTabRect(0);
    painted = PaintWindowed(*strip);
    const TRect nearMarker = FindColor(*painted, kMarker);
    if (edge == tpTop || edge == tpBottom) {
      EXPECT_GE(nearMarker.Left, t0.Left - 5);
      EXPECT_LE(nearMarker.Right, t0.Left + 5);
    } else {
      EXPECT_GE(nearMarker.Top, t0.Top - 5);
      EXPECT_LE(nearMarker.Bottom, t0.Top + 5);
    }
    // Over the current tab: no marker.
    DragMouse(strip, WM_MOUSEMOVE, Inside(strip, 1), MK_LBUTTON);
    EXPECT_TRUE(FindColor(*PaintWindowed(*strip), kMarker).IsEmpty());

    DragMouse(strip, WM_MOUSEMOVE, Inside(strip, 3), MK_LBUTTON);
    DragMouse(strip, WM_LBUTTONUP, Inside(strip, 3));
    EXPECT_FALSE(Dragging());
    // B dropped on D goes after it, giving A C D B; it stays current at index 3 without any
    // OnTabSelected call.
    EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"C", u"D", u"B"}));
    EXPECT_EQ(strip->TabIndex(), 3);
    EXPECT_TRUE(strip->Tabs().Items(3)->Selected());
    EXPECT_TRUE(FSelections.empty());
    EXPECT_TRUE(FindColor(*PaintWindowed(*strip), kMarker).IsEmpty());
    EXPECT_EQ(TabColour(strip, 3), kActive);
    strip->Free();
  }
}

TEST_F(QdTabSetTest, ADragStartsAtOnceLeftOrUpButOnlyBeyondTheThresholdRightOrDown) {
  TQdTabSet* strip = NewStrip(tpTop, 3);
  // Rightward and downward moves must reach the threshold plus 4 on one axis: a move of reach − 1
  // on both axes stays a press, a move of exactly reach on either axis starts a drag, while one
  // pixel left or up drags at once.
  const int reach = DragThreshold() + 4;
  const TPoint p = Inside(strip, 0);
  struct Case {
    TPoint move;
    bool drags;
  } cases[] = {
      {{p.X - 1, p.Y}, true},
      {{p.X, p.Y - 1}, true},
      {{p.X + reach - 1, p.Y + reach - 1}, false},
      {{p.X + reach, p.Y}, true},
      {{p.X, p.Y + reach}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move.X - p.X << ", " << c.move.Y - p.Y);
    Mouse(strip, WM_MOUSEMOVE, p);
    Mouse(strip, WM_LBUTTONDOWN, p, MK_LBUTTON);
    Mouse(strip, WM_MOUSEMOVE, c.move, MK_LBUTTON);
    EXPECT_EQ(Dragging(), c.drags);
    // A started drag is cancelled so nothing drops and the next case starts from rest; otherwise
    // the release ends the press.
    if (Dragging())
      CancelDrag();
    else
      Mouse(strip, WM_LBUTTONUP, c.move);
  }
}

TEST_F(QdTabSetTest, NoDropWithoutACurrentTabOnItselfOrOnAStripOfOneTab) {
  TQdTabSet* strip = NewStrip(tpTop, 3);
  // Builds the drag record with the strip as both source and target and sends CM_DRAG through
  // Perform, with no real mouse, returning whether the strip accepted.
  auto perform = [&](TDragMessage msg, TPoint p) {
    TDragRec rec;
    rec.Msg = msg;
    rec.Source = strip;
    rec.Target = strip;
    rec.Pos = p;
    strip->Perform(CM_DRAG, 0, reinterpret_cast<LPARAM>(&rec));
    return rec.Accept;
  };
  EXPECT_TRUE(perform(dmDragMove, Inside(strip, 2)));
  // Two pixels in from the right of the 480-wide strip, past the three 100-pixel tabs.
  EXPECT_FALSE(perform(dmDragMove, {strip->Width() - 2, 10}));  // on no tab
  perform(dmDragDrop, Inside(strip, 0));                         // on the current tab itself
  EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"B", u"C"}));

  // With no current tab there is nothing to move, so moves are refused, the drop changes nothing
  // and the index stays −1.
  strip->SetTabIndex(-1);
  EXPECT_FALSE(perform(dmDragMove, Inside(strip, 2)));
  perform(dmDragDrop, Inside(strip, 2));
  EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"B", u"C"}));
  EXPECT_EQ(strip->TabIndex(), -1);

  // The higher index goes first so index 1 still names B; one tab is left.
  strip->CloseTab(2);
  strip->CloseTab(1);
  strip->SetTabIndex(0);
  // A strip of one tab refuses, even over that tab.
  EXPECT_FALSE(perform(dmDragMove, Inside(strip, 0)));
}

TEST_F(QdTabSetTest, TheWheelAndTheArrowButtonScrollRowsRepeatingOnATimer) {
  std::vector<TManualTimer*> timers;
  // Timers made while the factory is swapped are manual ones recorded in timers; it is restored
  // right after NewStrip, so only the strip's timers are there.
  TTimerFactory previous = SetTimerFactory([&]() -> std::unique_ptr<ITimer> {
    auto timer = std::make_unique<TManualTimer>();
    timers.push_back(timer.get());
    return timer;
  });
  // 456 wide: nine 100-pixel tabs cannot share one row, so the strip wraps and shows the scroll
  // button.
  FForm->SetClientSize(456, 300);
  TQdTabSet* strip = NewStrip(tpTop, 9);
  SetTimerFactory(previous);
  strip->SetTabSteps(2);
  strip->ScrollTo(0);
  // Two rows of 24 and the 2-pixel bar make 50; four tabs per row fit beside the 20-wide button at
  // x 432.
  EXPECT_EQ(strip->Height(), 50);
  EXPECT_TRUE(strip->ScrollButton().Visible());
  EXPECT_EQ(strip->ScrollButton().BoundsRect(), Bounds(432, 26, 20, 20));
  EXPECT_EQ(strip->GetTabCount().X, 4);
  EXPECT_EQ(strip->FirstIndex(), 0);

  auto wheel = [&](int delta) {
    const TPoint screen = strip->ClientToScreen({10, 10});
    SendMessageW(strip->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), PointToLParam(screen));
  };
  // Wheel down scrolls one row of four: FirstIndex 0 to 4, with the last tab, index 8, now shown;
  // another turn at the end stays at 4.
  wheel(-WHEEL_DELTA);
  EXPECT_EQ(strip->FirstIndex(), 4);
  EXPECT_EQ(strip->LastIndex(), 8);
  wheel(-WHEEL_DELTA);  // at the end
  EXPECT_EQ(strip->FirstIndex(), 4);
  wheel(WHEEL_DELTA);
  EXPECT_EQ(strip->FirstIndex(), 0);

  // The lower arrow of the button scrolls down: after 500 ms and then every 50 ms while
  // held, and once more on the release.
  for (int i = 0; i < 8; ++i) strip->AddTab(u"more");  // 17 tabs: five rows
  strip->ScrollTo(0);
  ASSERT_EQ(strip->FirstIndex(), 0);
  TQdAlphaUpDownButton& button = strip->ScrollButton();
  // (10, 15) lies on the button's lower arrow and (10, 4) below on its upper one.
  const TPoint down{10, 15};
  SendMouse(button, WM_MOUSEMOVE, down.X, down.Y);
  SendMouse(button, WM_LBUTTONDOWN, down.X, down.Y, MK_LBUTTON);
  TManualTimer* repeat = nullptr;
  // The only timer enabled after the press is the repeat timer of the arrow pressed.
  for (TManualTimer* t : timers)
    if (t->Enabled()) repeat = t;
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->Interval(), 500u);
  EXPECT_EQ(strip->FirstIndex(), 0);  // nothing until the timer or the release
  repeat->Fire();
  EXPECT_EQ(strip->FirstIndex(), 4);
  EXPECT_EQ(repeat->Interval(), 50u);
  repeat->Fire();
  EXPECT_EQ(strip->FirstIndex(), 8);
  SendMouse(button, WM_LBUTTONUP, down.X, down.Y);
  // The release scrolls one more row: two timer fires took 0 to 8, the release takes it to 12.
  EXPECT_EQ(strip->FirstIndex(), 12);
  EXPECT_FALSE(repeat->Enabled());

  const TPoint up{10, 4};
  SendMouse(button, WM_MOUSEMOVE, up.X, up.Y);
  SendMouse(button, WM_LBUTTONDOWN, up.X, up.Y, MK_LBUTTON);
  SendMouse(button, WM_LBUTTONUP, up.X, up.Y);
  // A quick click on the upper arrow scrolls back one row, 12 to 8, without waiting for the timer.
  EXPECT_EQ(strip->FirstIndex(), 8);
}

TEST_F(QdTabSetTest, TheWheelScrollsEveryEdgeAsTheArrowsDoAndNothingWithoutSteps) {
  for (TTabPosition edge : kEdges) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 40);
    auto wheel = [&](int delta) {
      const TPoint screen = strip->ClientToScreen({5, 5});
      SendMessageW(strip->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), PointToLParam(screen));
    };
    // Forty tabs overflow every edge, yet with no tab steps set the wheel leaves the first index
    // where it is.
    const int all = strip->FirstIndex();
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(strip->FirstIndex(), all);
    strip->SetTabSteps(1);
    bool moved = false;
    for (int delta : {-WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA, WHEEL_DELTA, WHEEL_DELTA}) {
      // Wheel down is the arrow button's down (left) arrow, wheel up its up (right) arrow.
      TQdTabLayout expected = strip->Layout();
      // The expected result comes from applying the same scroll to a copy of the strip's layout,
      // so the wheel must agree with the layout's own arithmetic on each edge.
      if (delta < 0)
        expected.ScrollDown();
      else
        expected.ScrollUp();
      const int before = strip->FirstIndex();
      wheel(delta);
      EXPECT_EQ(strip->FirstIndex(), expected.FirstIndex);
      EXPECT_EQ(strip->LastIndex(), expected.LastIndex);
      moved = moved || strip->FirstIndex() != before;
    }
    // At least one turn must have changed the first index, so the agreement is not just both
    // standing still.
    EXPECT_TRUE(moved);
    strip->Free();
  }
}

TEST_F(QdTabSetTest, AHintShowsTheWholeCaptionButNotAgainInsideItsRectangle) {
  TQdTabSet* strip = NewStrip(tpTop, 2);
  const String longCaption = u"A caption far too long for a tab one hundred pixels wide";
  strip->Tabs().Items(1)->SetCaption(longCaption);
  // Fills a fresh THintInfo and sends CM_HINTSHOW; a result of 0 means the hint is shown.
  auto ask = [&](TPoint p, THintInfo& info) {
    info = {};
    info.HintControl = strip;
    info.CursorPos = p;
    info.CursorRect = strip->ClientRect();
    info.HideTimeout = 0;
    return strip->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  };
  THintInfo info;
  const TPoint p = Inside(strip, 1);
  ASSERT_TRUE(ask(p, info));
  EXPECT_EQ(info.HintStr, longCaption);
  // The cursor rectangle shrinks to 4 by 4 around the point, so the hint is asked for again only
  // once the cursor leaves it.
  EXPECT_EQ(info.CursorRect, Rect(p.X - 2, p.Y - 2, p.X + 2, p.Y + 2));
  EXPECT_EQ(info.HideTimeout, Application().Hints().HintHidePause);
  EXPECT_FALSE(ask({p.X + 1, p.Y + 1}, info));  // still inside
  // The point p.X + 2 equals the rectangle's exclusive Right, so it counts as outside.
  EXPECT_TRUE(ask({p.X + 2, p.Y}, info));       // the right edge is outside
  EXPECT_FALSE(ask({strip->Width() - 3, 12}, info));  // over no tab

  int pause = 0;
  // The strip writes the pause through the pointer in lParam.
  strip->Perform(CM_HINTSHOWPAUSE, 1, reinterpret_cast<LPARAM>(&pause));
  EXPECT_EQ(pause, Application().Hints().HintPause);

  // The tab itself shows the caption cut short: its text stays inside the tab, before
  // the right margin.
  strip->Font().SetColor(clBlue);
  auto painted = PaintWindowed(*strip);
  const TRect text = FindColor(*painted, clBlue, strip->GetTabRect(1));
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_LE(text.Right, strip->GetTabRect(1).Right - 4);
}

TEST_F(QdTabSetTest, ReopeningFollowsTheHistoryNewestFirstAtTheOldPlace) {
  TQdTabSet* strip = NewStrip(tpTop, 5);
  strip->Tabs().Items(3)->SetModified(true);
  // Closing B shifts D from index 3 to 2, so the second close removes D, which was marked
  // modified.
  strip->CloseTab(1);  // B
  strip->CloseTab(2);  // D
  EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"C", u"E"}));
  ASSERT_EQ(strip->ClosedTabList().Count(), 2);
  // The newest closed tab comes first.
  EXPECT_EQ(strip->ClosedTabList().Items(0)->Caption, u"D");

  FSelections.clear();
  // D returns at its old index 2, keeps its modified flag and becomes current.
  TQdTab* d = strip->ReOpenTab(0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"C", u"D", u"E"}));
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(strip->TabIndex(), 2);
  EXPECT_EQ(TabColour(strip, 2), kActive);
  // The next newest, B, returns at index 1 and becomes current; the list is then empty.
  strip->ReOpenTab(0);
  EXPECT_EQ(Captions(strip), (std::vector<String>{u"A", u"B", u"C", u"D", u"E"}));
  EXPECT_EQ(strip->TabIndex(), 1);
  EXPECT_EQ(TabColour(strip, 1), kActive);
  EXPECT_EQ(strip->ClosedTabList().Count(), 0);
}

TEST_F(QdTabSetTest, ModifiedCaptionsAreColouredAndImagesSitBeforeThem) {
  TQdTabSet* strip = NewStrip(tpTop, 3);
  // Wide letters give the caption enough text pixels for FindColor to find reliably.
  strip->Tabs().Items(0)->SetCaption(u"MMMM");
  strip->Tabs().Items(1)->SetCaption(u"MMMM");
  strip->Tabs().Items(1)->SetModified(true);
  auto painted = PaintWindowed(*strip);
  EXPECT_FALSE(FindColor(*painted, clRed, strip->GetTabRect(1)).IsEmpty());
  EXPECT_TRUE(FindColor(*painted, clRed, strip->GetTabRect(0)).IsEmpty());
  EXPECT_FALSE(FindColor(*painted, clBlack, strip->GetTabRect(0)).IsEmpty());
  strip->TabOptions().SetModifiedFontColor(clBlue);
  painted = PaintWindowed(*strip);
  EXPECT_FALSE(FindColor(*painted, clBlue, strip->GetTabRect(1)).IsEmpty());
  EXPECT_TRUE(FindColor(*painted, clRed, strip->GetTabRect(1)).IsEmpty());

  // An image from the list, at the left margin and centred; the caption moves right.
  TCustomImageList images(16, 16);
  TBitmap entry(16, 16, pf24bit);
  entry.Canvas().Brush().SetColor(clYellow);
  entry.Canvas().FillRect(Rect(0, 0, 16, 16));
  // The entry has no pixel of the mask colour, so the whole 16 by 16 square draws yellow.
  images.AddMasked(entry, clFuchsia);
  const TRect textBefore = FindColor(*PaintWindowed(*strip), clBlack, strip->GetTabRect(0));
  strip->SetImages(&images);
  strip->Tabs().Items(0)->SetImageIndex(0);
  painted = PaintWindowed(*strip);
  const TRect tab = strip->GetTabRect(0);
  // The image sits 4 pixels in from the tab's left, and (24 − 16) / 2 = 4 centres it across a
  // 24-high tab.
  EXPECT_EQ(FindColor(*painted, clYellow), Bounds(tab.Left + 4, tab.Top + 4, 16, 16));
  const TRect textAfter = FindColor(*painted, clBlack, tab);
  // The image width scaled to the screen's DPI, rounded, plus a 4-pixel gap: at 96 DPI, (1536 +
  // 48) / 96 = 16 and the shift is 20; at 144 DPI, (2304 + 48) / 96 = 24 and the shift is 28.
  const int shift = (16 * Screen().PixelsPerInch() + 48) / 96 + 4;
  EXPECT_NEAR(textAfter.Left - textBefore.Left, shift, 1);
  // The image list is local, so it is detached from the strip before it goes out of scope.
  strip->SetImages(nullptr);
}

TEST_F(QdTabSetTest, TheFocusMarkShowsOnlyWhileTheStripHasTheFocus) {
  TQdTabSet* strip = NewStrip(tpTop, 2);
  TQdTabSet* other = NewStrip(tpBottom, 2);
  // An empty caption leaves nothing but a focus mark to draw along the tested line.
  strip->Tabs().Items(0)->SetCaption(u"");
  other->SetFocus();
  Pump();
  const TRect t = strip->GetTabRect(0);
  // One row, 3 pixels below the tab's top and 2 pixels in from each side; CountOther counts its
  // pixels that are not the active fill.
  const TRect line = Rect(t.Left + 2, t.Top + 3, t.Right - 2, t.Top + 4);
  EXPECT_EQ(CountOther(*PaintWindowed(*strip), kActive, line), 0);
  strip->SetFocus();
  Pump();
  ASSERT_TRUE(strip->Focused());
  EXPECT_GT(CountOther(*PaintWindowed(*strip), kActive, line), 10);
  // Hides the mark even though the strip still has the focus.
  strip->SetShowFocus(false);
  EXPECT_EQ(CountOther(*PaintWindowed(*strip), kActive, line), 0);
}

TEST_F(QdTabSetTest, BottomAndRightStripsStayOnTheirEdgeAfterTheFormIsResized) {
  TQdTabSet* bottom = NewStrip(tpBottom, 3);
  TQdTabSet* right = NewStrip(tpRight, 3);
  // Growing and shrinking in turn, so both directions of resizing are covered.
  for (TSize size : {TSize{400, 250}, TSize{520, 380}, TSize{300, 200}}) {
    FForm->SetClientSize(size.cx, size.cy);
    Pump();
    EXPECT_EQ(bottom->Top() + bottom->Height(), FForm->ClientHeight());
    EXPECT_EQ(right->Left() + right->Width(), FForm->ClientWidth());
  }
}

// The largest sizes a settings file can hold are brought down to what a screen shows:
// every paint then succeeds, on each edge.
TEST_F(QdTabSetTest, TabSizesBeyondAScreenAreBoundedAndTheStripStillPaints) {
  for (TTabPosition edge : {tpTop, tpLeft}) {
    SCOPED_TRACE(EdgeName(edge));
    TQdTabSet* strip = NewStrip(edge, 2);
    ReportedErrors().clear();
    // The largest value a 16-bit size can hold; the setters bring both sizes down to kMaxTabSize.
    strip->TabOptions().SetTabWidth(32767);
    strip->TabOptions().SetTabHeight(32767);
    EXPECT_EQ(strip->TabOptions().TabWidth(), kMaxTabSize);
    EXPECT_EQ(strip->TabOptions().TabHeight(), kMaxTabSize);
    strip->Invalidate();
    // Forces a real WM_PAINT through the window, so an error while painting reaches ReportedErrors
    // rather than only the PaintWindowed path.
    UpdateWindow(strip->Handle());
    Pump();
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty list.
    ASSERT_TRUE(ReportedErrors().empty()) << ToUtf8(ReportedErrors().front());
    auto painted = PaintWindowed(*strip);
    // With tabs this large, (50, 50) lies inside the current first tab on both edges.
    EXPECT_EQ(PixelAt(*painted, 50, 50), kActive);
    strip->Free();
    Pump();
  }
}
}  // namespace

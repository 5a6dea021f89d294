/*
 * Tests the drag machinery by placing two peer controls on a topmost form, starting a drag from
 * one, and sending mouse messages straight to the window that holds the capture during the drag.
 * Each peer records every drag record it gets and answers enter and move with its Accepts flag, so
 * a test can compare the whole sequence of message kinds. TearDown cancels any drag before the
 * form goes, so a test that stops early leaves no drag running. The cases cover a drop, a decline,
 * cancelling by the right button or by losing the capture, and the source going away during a
 * drag.
 */
#include "platform/ui/DragControl.h"

#include <vector>

#include "platform/ui/CustomControl.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class TDragPeer : public TCustomControl {
 public:
  explicit TDragPeer(TComponent* AOwner) : TCustomControl(AOwner) {}
  bool Accepts = true;
  std::vector<TDragRec> Heard;

  // CM_DRAG is handled here and returns without reaching the base window procedure; LParam points
  // at the live record, so setting Accept changes it for the sender, and Heard keeps a copy.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CM_DRAG) {
      auto& rec = *reinterpret_cast<TDragRec*>(Message.LParam);
      // Only enter and move get an answer; leave, drop and end records are stored as they came.
      if (rec.Msg == dmDragEnter || rec.Msg == dmDragMove) rec.Accept = Accepts;
      Heard.push_back(rec);
      return;
    }
    TCustomControl::WndProc(Message);
  }
  // Only the kinds are kept, in arrival order, so whole sequences can be compared with one
  // equality check.
  std::vector<TDragMessage> Kinds() const {
    std::vector<TDragMessage> kinds;
    for (const TDragRec& r : Heard) kinds.push_back(r.Msg);
    return kinds;
  }
};

class DragControlTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    FForm = NewForm(300, 200);
    // The target is the window under the mouse: other programs' windows on the same
    // desktop (tests running beside these) must not be there.
    SetWindowPos(FForm->Handle(), HWND_TOPMOST, 860, 700, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    // The two peers sit side by side with a gap between them, so a point over one is never over
    // the other.
    FSource = AddPeer(Bounds(10, 10, 100, 50));
    FTarget = AddPeer(Bounds(150, 10, 100, 50));
  }
  void TearDown() override {
    CancelDrag();
    GuiTest::TearDown();
  }
  TDragPeer* AddPeer(TRect bounds) {
    auto* peer = CreateComponent<TDragPeer>(FForm);
    peer->SetBoundsRect(bounds);
    peer->SetParent(FForm);
    // The window is made now so the peer is on screen as a real window before any drag looks for
    // the window under the mouse.
    peer->HandleNeeded();
    return peer;
  }
  // The mouse goes to the window that holds it while dragging.
  void MouseAt(UINT msg, TControl* over, int x, int y, WPARAM keys = 0) {
    HWND capture = DragCaptureWindow();
    // An ASSERT in a void helper returns from the helper only; the test itself goes on after a
    // failure.
    ASSERT_NE(capture, nullptr);
    // The point is taken in the over control's client coordinates, turned into screen coordinates,
    // then into the capture window's client coordinates, because a mouse message's lParam is
    // relative to the window it is sent to.
    POINT p{over->ClientToScreen({x, y}).X, over->ClientToScreen({x, y}).Y};
    ScreenToClient(capture, &p);
    SendMessageW(capture, msg, keys, PointToLParam({p.x, p.y}));
  }

  TForm* FForm = nullptr;
  TDragPeer* FSource = nullptr;
  TDragPeer* FTarget = nullptr;
};

TEST_F(DragControlTest, ADropOnAnAcceptingControlReachesItAndTheSourceHearsTheEnd) {
  BeginDrag(*FSource, FSource->ClientToScreen({5, 5}));
  EXPECT_TRUE(Dragging());
  EXPECT_EQ(DragSource(), FSource);
  HWND capture = DragCaptureWindow();
  EXPECT_EQ(GetCapture(), capture);
  // After this the source's record holds only what it hears once the drag is under way.
  FSource->Heard.clear();

  MouseAt(WM_MOUSEMOVE, FTarget, 20, 30, MK_LBUTTON);
  // A single move onto the target gives it an enter followed by a move.
  ASSERT_EQ(FTarget->Kinds(), (std::vector<TDragMessage>{dmDragEnter, dmDragMove}));
  EXPECT_EQ(FTarget->Heard.back().Source, FSource);
  EXPECT_EQ(FTarget->Heard.back().Pos, Point(20, 30));  // in the target's own coordinates

  MouseAt(WM_LBUTTONUP, FTarget, 21, 30);
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(DragCaptureWindow(), nullptr);
  EXPECT_NE(GetCapture(), capture);
  // The target is left before it is dropped on, so leave comes ahead of drop.
  ASSERT_EQ(FTarget->Kinds(), (std::vector<TDragMessage>{dmDragEnter, dmDragMove, dmDragLeave, dmDragDrop}));
  EXPECT_EQ(FTarget->Heard.back().Pos, Point(21, 30));
  // The source was left when the mouse moved on, then told where the drag ended.
  ASSERT_FALSE(FSource->Heard.empty());
  EXPECT_EQ(FSource->Heard.back().Msg, dmEndDrag);
  // The end record names the control that took the drop.
  EXPECT_EQ(FSource->Heard.back().Target, FTarget);
}

TEST_F(DragControlTest, NoDropWhereTheControlDeclinesOrWhenCancelled) {
  FTarget->Accepts = false;
  BeginDrag(*FSource, FSource->ClientToScreen({5, 5}));
  MouseAt(WM_MOUSEMOVE, FTarget, 20, 30, MK_LBUTTON);
  // Releasing over a control that declined gives it a leave but no drop, and the source's end
  // record names no target.
  MouseAt(WM_LBUTTONUP, FTarget, 20, 30);
  EXPECT_EQ(FTarget->Kinds(), (std::vector<TDragMessage>{dmDragEnter, dmDragMove, dmDragLeave}));
  ASSERT_FALSE(FSource->Heard.empty());
  EXPECT_EQ(FSource->Heard.back().Msg, dmEndDrag);
  EXPECT_EQ(FSource->Heard.back().Target, nullptr);

  FTarget->Accepts = true;
  FTarget->Heard.clear();
  BeginDrag(*FSource, FSource->ClientToScreen({5, 5}));
  MouseAt(WM_MOUSEMOVE, FTarget, 20, 30, MK_LBUTTON);
  // Pressing the right button while the left is still held cancels the drag, so there is again no
  // drop.
  MouseAt(WM_RBUTTONDOWN, FTarget, 20, 30, MK_LBUTTON | MK_RBUTTON);
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(FTarget->Kinds(), (std::vector<TDragMessage>{dmDragEnter, dmDragMove, dmDragLeave}));
  EXPECT_EQ(FSource->Heard.back().Target, nullptr);

  // Taking the capture away ends it as well.
  BeginDrag(*FSource, FSource->ClientToScreen({5, 5}));
  SetCapture(FForm->Handle());
  EXPECT_FALSE(Dragging());
  // The capture the test took is handed back so TearDown starts with no window holding it.
  ReleaseCapture();
}

TEST_F(DragControlTest, ASourceThatGoesEndsTheDragQuietly) {
  BeginDrag(*FSource, FSource->ClientToScreen({5, 5}));
  BeginDrag(*FTarget, FTarget->ClientToScreen({5, 5}));  // one drag at a time
  EXPECT_EQ(DragSource(), FSource);
  HWND capture = DragCaptureWindow();
  // The drag ends without an end record to the source: the last thing it heard is something other
  // than dmEndDrag.
  DragControlDestroying(FSource);
  EXPECT_FALSE(Dragging());
  EXPECT_NE(GetCapture(), capture);
  ASSERT_FALSE(FSource->Heard.empty());
  EXPECT_NE(FSource->Heard.back().Msg, dmEndDrag);  // it cannot hear any more
}

}  // namespace

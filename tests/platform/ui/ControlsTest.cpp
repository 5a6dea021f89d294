/*
 * Tests the control layer against real windows through the GuiTest fixture: alignment, mouse
 * capture, clicks and double clicks, enter and leave, teardown, names, errors reported to the
 * application, double buffering, inherited font and colour, enabling and hiding, focus and Tab,
 * form shortcuts, the wheel, context menus, broadcasts, a system edit box and cursors. TProbe
 * (windowless) and TWinProbe (windowed) write what happens to them into a log held by the fixture.
 * Child makes each control owned by the parent's form and then sets its bounds and its parent.
 */
#include "platform/ui/Controls.h"

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"
#include "tests/platform/ui/GuiTest.h"

// Lets gtest print a TRect when a comparison fails.
static void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

using Log = std::vector<std::string>;

std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Any button other than left or right prints as "M".
const char* ButtonName(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

// A windowless control that writes down what happens to it and paints itself in its colour.
class TProbe : public TGraphicControl {
 public:
  TProbe(TComponent* AOwner, Log* log, std::string name) : TGraphicControl(AOwner), FLog(log), FName(std::move(name)) {
    // Setting the colour here means the probe does not follow its parent's colour until told to,
    // as a later test relies on.
    SetColor(clRed);
  }

 protected:
  void Note(const std::string& what) {
    if (FLog) FLog->push_back(FName + " " + what);
  }
  // Logs first, then calls the base.
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    Note(std::string("down ") + ButtonName(b) + (s & ssDouble ? " double " : " ") + Pos(x, y));
    TGraphicControl::MouseDown(b, s, x, y);
  }
  // Does not call the base; it only logs.
  void MouseMove(TShiftState s, int x, int y) override { Note("move " + Pos(x, y)); }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    Note(std::string("up ") + ButtonName(b) + " " + Pos(x, y));
  }
  void Click() override {
    Note("click");
    TGraphicControl::Click();
  }
  void DblClick() override { Note("dblclick"); }
  void MouseEnter() override { Note("enter"); }
  void MouseLeave() override { Note("leave"); }
  void ButtonPressed(TControl* sender) override { Note("pressed by " + ToUtf8(sender->Name())); }
  // Fills the client area with its own colour, which the double-buffering test reads back.
  void Paint() override {
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(ClientRect());
  }

 private:
  Log* FLog;
  std::string FName;
};

// A windowed custom control with the same habits.
class TWinProbe : public TCustomControl {
 public:
  TWinProbe(TComponent* AOwner, Log* log = nullptr, std::string name = "win")
      : TCustomControl(AOwner), FLog(log), FName(std::move(name)) {
    // A tab stop, so Tab moves through windowed probes unless a test turns it off.
    SetTabStop(true);
  }
  ~TWinProbe() override {
    if (FLog) FLog->push_back("~" + FName);
  }

  int FontChanges = 0;
  int ShowingChanges = 0;
  int Resizes = 0;
  // Holds GetObjectType of the canvas handle seen in Paint, to tell a memory DC from a window DC.
  DWORD PaintDCType = 0;
  std::vector<WORD> KeysDown;
  std::u16string Typed;
  TControl* CancelledBy = nullptr;
  bool PaintThrows = false;

 protected:
  void Note(const std::string& what) {
    if (FLog) FLog->push_back(FName + " " + what);
  }
  void FontChanged() override {
    ++FontChanges;
    TCustomControl::FontChanged();
  }
  void ShowingChanged() override {
    ++ShowingChanges;
    TCustomControl::ShowingChanged();
  }
  void Resize() override {
    ++Resizes;
    TCustomControl::Resize();
  }
  void KeyDown(WORD& key, TShiftState shift) override {
    KeysDown.push_back(key);
    TCustomControl::KeyDown(key, shift);
  }
  void KeyPress(char16_t& key) override { Typed += key; }
  void DoEnter() override { Note("enter focus"); }
  void DoExit() override { Note("exit focus"); }
  void MouseEnter() override { Note("enter"); }
  void MouseLeave() override { Note("leave"); }
  void CancelMode(TControl* sender) override { CancelledBy = sender; }
  void Paint() override {
    PaintDCType = GetObjectType(Canvas().Handle());
    // Throws before drawing anything when asked to.
    if (PaintThrows) throw Exception(u"paint failed");
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(ClientRect());
    // One blue pixel at 5,5, checked both in a bitmap and on screen.
    Canvas().SetPixel(5, 5, clBlue);
  }

 private:
  Log* FLog;
  std::string FName;
};

// A control over the system's edit box: its procedure handles what the control leaves.
class TTestEdit : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Changes = 0;

  // Counts EN_CHANGE notifications, which reach the control as CN_COMMAND, and then passes every
  // message on.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == EN_CHANGE) ++Changes;
    TWinControl::WndProc(Message);
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    // The window is created from the system EDIT class, so that class's procedure handles whatever
    // the control leaves.
    Params.SysClassName = u"EDIT";
    Params.Style |= ES_AUTOHSCROLL;
  }
  void KeyPress(char16_t& key) override {
    // Setting the character to 0 drops it, so a lowercase x never reaches the edit box.
    if (key == u'x') key = 0;
  }
};

template <class T, class... Args>
T* Child(TWinControl* parent, TRect bounds, Args&&... args) {
  // The owner is the parent's form and not the parent, so the form frees every control; bounds are
  // set before the control gets its parent.
  T* control = CreateComponent<T>(GetParentForm(parent), std::forward<Args>(args)...);
  control->SetBoundsRect(bounds);
  control->SetParent(parent);
  return control;
}

TRect WindowBounds(TWinControl& control) {
  RECT r;
  GetWindowRect(control.Handle(), &r);
  // The window rectangle comes in screen coordinates and is mapped into the parent's client area,
  // so it can be compared with BoundsRect.
  MapWindowPoints(HWND_DESKTOP, GetParent(control.Handle()), reinterpret_cast<POINT*>(&r), 2);
  return ToTRect(r);
}

// Moves the real cursor there as well, so that Windows' own leave tracking agrees.
void MoveMouse(TWinControl& control, int x, int y) {
  // Mouse coordinates are client coordinates of the control; the same point is converted to the
  // screen for the real cursor.
  TPoint screen = control.ClientToScreen({x, y});
  SetCursorPos(screen.X, screen.Y);
  SendMouse(control, WM_MOUSEMOVE, x, y);
}

class ControlsTest : public GuiTest {
 protected:
  // Outlives the forms, which go after the test body and may still tell it something.
  Log log;
};

TEST_F(ControlsTest, AlignedControlsFollowTheirParentAndEachOther) {
  TForm* form = NewForm(400, 300);
  auto* top = Child<TWinProbe>(form, Bounds(0, 0, 10, 30));
  auto* bottom = Child<TWinProbe>(form, Bounds(0, 0, 10, 20));
  auto* left = Child<TWinProbe>(form, Bounds(0, 0, 50, 10));
  auto* right = Child<TProbe>(form, Bounds(0, 0, 10, 10), nullptr, "right");
  auto* client = Child<TWinProbe>(form, Bounds(0, 0, 1, 1));
  top->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  right->SetAlign(alRight);
  client->SetAlign(alClient);

  // In a 400 by 300 client area: the 30-high top bar takes 0 to 30, the 20-high bottom bar 280 to
  // 300, the 50-wide left bar the rows between, the 10-wide right bar 390 to 400, and the client
  // control the rest, 50 to 390 by 30 to 280.
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 400, 30));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 280, 400, 300));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 50, 280));
  EXPECT_EQ(right->BoundsRect(), Rect(390, 30, 400, 280));
  EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 390, 280));
  EXPECT_EQ(WindowBounds(*client), client->BoundsRect());

  // Resizing to 500 by 200 lays everything out again: the bottom edge moves to 180 and the right
  // bar to 490.
  form->SetClientSize(500, 200);
  EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 490, 180));
  EXPECT_EQ(WindowBounds(*client), Rect(50, 30, 490, 180));
  EXPECT_EQ(right->BoundsRect(), Rect(490, 30, 500, 180));

  top->Hide();
  // A hidden bar takes no room, so the left bar rises to the top edge; shown again, the top bar is
  // back first.
  EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 50, 180));
  top->Show();
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 500, 30));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 50, 180));

  // A bar that grows pushes the others.
  top->SetHeight(50);
  // A taller top bar pushes the client control down from 30 to 50.
  EXPECT_EQ(client->BoundsRect(), Rect(50, 50, 490, 180));
}

TEST_F(ControlsTest, AHiddenControlFillingTheRestFollowsItsParentAndTakesNoRoom) {
  TForm* form = NewForm(400, 300);
  auto* top = Child<TWinProbe>(form, Bounds(0, 0, 10, 30));
  auto* shown = Child<TWinProbe>(form, Bounds(0, 0, 1, 1));
  auto* hidden = Child<TWinProbe>(form, Bounds(0, 0, 1, 1));
  auto* hiddenBar = Child<TWinProbe>(form, Bounds(0, 0, 10, 40));
  hidden->Hide();
  hiddenBar->Hide();
  top->SetAlign(alTop);
  shown->SetAlign(alClient);
  hidden->SetAlign(alClient);
  hiddenBar->SetAlign(alBottom);

  // A hidden control filling the rest still gets the same bounds as the shown one; a hidden edge
  // bar keeps its own bounds until shown.
  EXPECT_EQ(hidden->BoundsRect(), Rect(0, 30, 400, 300));
  EXPECT_EQ(shown->BoundsRect(), Rect(0, 30, 400, 300));
  EXPECT_EQ(hiddenBar->BoundsRect(), Rect(0, 0, 10, 40));  // an edge bar waits until shown

  form->SetClientSize(500, 200);
  EXPECT_FALSE(IsWindowVisible(hidden->Handle()));
  EXPECT_EQ(hidden->BoundsRect(), Rect(0, 30, 500, 200));
  EXPECT_EQ(WindowBounds(*hidden), Rect(0, 30, 500, 200));
  EXPECT_EQ(shown->BoundsRect(), Rect(0, 30, 500, 200));

  // Shown, it is where it belongs already; the bar shown takes its room from both.
  const int sizes = hidden->Resizes;
  shown->Hide();
  hidden->Show();
  EXPECT_EQ(hidden->Resizes, sizes);
  EXPECT_EQ(WindowBounds(*hidden), Rect(0, 30, 500, 200));
  hiddenBar->Show();
  // Shown, the 40-high bar takes 160 to 200 at the bottom, and both client controls shrink to end
  // at 160.
  EXPECT_EQ(hiddenBar->BoundsRect(), Rect(0, 160, 500, 200));
  EXPECT_EQ(hidden->BoundsRect(), Rect(0, 30, 500, 160));
  EXPECT_EQ(shown->BoundsRect(), Rect(0, 30, 500, 160));
}

TEST_F(ControlsTest, AWindowlessControlCapturesTheMouseFromPressToRelease) {
  TForm* form = NewForm();
  auto* probe = Child<TProbe>(form, Bounds(10, 10, 50, 40), &log, "p");

  // The press at 20,15 on the form lands at 10,5 in the probe at 10,10; the capture goes to the
  // form's window, which hosts the windowless probe.
  SendMouse(*form, WM_LBUTTONDOWN, 20, 15, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), form->Handle());
  EXPECT_TRUE(probe->MouseCapture());
  // The move far outside still goes to the probe, as 190,140, because the probe holds the capture;
  // releasing outside gives no click, while the later press and release inside do.
  SendMouse(*form, WM_MOUSEMOVE, 200, 150, MK_LBUTTON);
  SendMouse(*form, WM_LBUTTONUP, 200, 150);
  EXPECT_EQ(GetCapture(), nullptr);
  SendMouse(*form, WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
  SendMouse(*form, WM_LBUTTONUP, 31, 31);
  // Moves of the real cursor may add "move" lines; only the rest is compared.
  std::erase_if(log, [](const std::string& line) {
    return (line.starts_with("p move") && line != "p move 190,140") || line == "p enter" || line == "p leave";
  });
  EXPECT_EQ(log,
            (Log{"p down L 10,5", "p move 190,140", "p up L 190,140", "p down L 20,20", "p click", "p up L 21,21"}));
}

TEST_F(ControlsTest, DoubleClicksArriveAsSuchOnlyWhenTheControlWantsThem) {
  struct Case {
    bool wantsDoubleClicks;
    Log expected;
  };
  for (const Case& c :
       {Case{true, {"p down L 1,1", "p click", "p up L 1,1", "p dblclick", "p down L double 1,1", "p up L 1,1"}},
        Case{false, {"p down L 1,1", "p click", "p up L 1,1", "p down L 1,1", "p click", "p up L 1,1"}}}) {
    TForm* form = NewForm();
    log.clear();
    auto* probe = Child<TProbe>(form, Bounds(10, 10, 20, 20), &log, "p");
    // Clearing csDoubleClicks is what makes the control receive double clicks as plain presses.
    if (!c.wantsDoubleClicks) probe->SetControlStyle(probe->ControlStyle() & ~csDoubleClicks);
    SendMouse(*form, WM_LBUTTONDOWN, 11, 11, MK_LBUTTON);
    SendMouse(*form, WM_LBUTTONUP, 11, 11);
    SendMouse(*form, WM_LBUTTONDBLCLK, 11, 11, MK_LBUTTON);
    SendMouse(*form, WM_LBUTTONUP, 11, 11);
    std::erase_if(log, [](const std::string& line) {
      return line.starts_with("p move") || line == "p enter" || line == "p leave";
    });
    EXPECT_EQ(log, c.expected) << "double clicks wanted: " << c.wantsDoubleClicks;
  }
}

TEST_F(ControlsTest, TheMouseEntersAndLeavesWindowedAndWindowlessControls) {
  TForm* form = NewForm();
  Child<TProbe>(form, Bounds(10, 10, 40, 30), &log, "a");
  auto* panel = Child<TWinProbe>(form, Bounds(100, 10, 80, 80), &log, "panel");
  Child<TProbe>(panel, Bounds(10, 10, 20, 20), &log, "b");
  form->OnMouseEnter = [this](TComponent*) { log.push_back("form enter"); };
  form->OnMouseLeave = [this](TComponent*) { log.push_back("form leave"); };

  MoveMouse(*form, 20, 20);
  MoveMouse(*form, 60, 60);
  MoveMouse(*panel, 5, 5);
  MoveMouse(*panel, 15, 15);
  MoveMouse(*form, 250, 150);
  // Sends the leave directly instead of waiting for Windows to report it, so the last form leave
  // is certain.
  SendMessageW(form->Handle(), WM_MOUSELEAVE, 0, 0);
  std::erase_if(log, [](const std::string& line) { return line.find(" move ") != std::string::npos; });
  // The form's own enter and leave events appear between those of its children: the form leaves
  // when the mouse moves onto panel and enters again when it moves off b to empty form area.
  EXPECT_EQ(log, (Log{"a enter", "a leave", "form enter", "form leave", "panel enter", "panel leave", "b enter",
                      "b leave", "form enter", "form leave"}));
  // Parks the cursor and drains the queue so later tests do not start with the mouse over this
  // form.
  SetCursorPos(0, 0);
  Pump();
}

TEST_F(ControlsTest, AFormFreesItsControlsLastCreatedFirstAndTheirWindowsWithThem) {
  // Created on the application directly, not through NewForm, so this test frees the form itself.
  TForm* form = CreateComponent<TForm>(&Application());
  form->SetBounds(100, 100, 300, 200);
  auto* panel = CreateComponent<TWinProbe>(form, &log, "panel");
  panel->SetParent(form);
  auto* first = CreateComponent<TWinProbe>(form, &log, "first");
  first->SetParent(panel);
  auto* second = CreateComponent<TWinProbe>(form, &log, "second");
  second->SetParent(panel);
  form->Show();
  HWND windows[] = {form->Handle(), panel->Handle(), first->Handle(), second->Handle()};
  int componentsAtDestroy = -1;
  form->OnDestroy = [&](TComponent*) { componentsAtDestroy = form->ComponentCount(); };

  log.clear();
  form->Free();
  // The three components are the panel and its two children, all owned by the form; OnDestroy saw
  // all three.
  EXPECT_EQ(componentsAtDestroy, 3);  // OnDestroy runs while everything is still there
  EXPECT_EQ(log, (Log{"~second", "~first", "~panel"}));
  // Each of the four windows is destroyed along with its control.
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST_F(ControlsTest, ControlsAreFoundByNameOnTheirForm) {
  TForm* form = NewForm();
  auto* grid = Child<TWinProbe>(form, Bounds(0, 0, 10, 10));
  grid->SetName(u"Grid101");
  auto* spacer = Child<TProbe>(form, Bounds(0, 0, 10, 10), nullptr, "s");
  spacer->SetName(u"SpacerH101");
  // Windowless and windowed controls share the form's names, because Child makes the form their
  // owner.
  EXPECT_EQ(form->FindComponent(u"grid101"), grid);
  EXPECT_EQ(form->FindComponent(u"SpacerH101"), spacer);
  EXPECT_THROW(spacer->SetName(u"Grid101"), EComponentError);
}

TEST_F(ControlsTest, AnErrorInAHandlerReachesTheApplicationNotTheCaller) {
  TForm* form = NewForm();
  auto* probe = Child<TProbe>(form, Bounds(10, 10, 20, 20), &log, "p");
  probe->OnClick = [](TComponent*) { throw Exception(u"boom"); };
  SendMouse(*form, WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  SendMouse(*form, WM_LBUTTONUP, 15, 15);
  // The click handler's exception went to the application's error list, and the capture was still
  // released.
  EXPECT_EQ(ReportedErrors(), std::vector<String>{u"boom"});
  EXPECT_EQ(GetCapture(), nullptr);

  // A failing paint is reported once; the window does not stay invalid.
  auto* win = Child<TWinProbe>(form, Bounds(50, 50, 30, 30));
  win->PaintThrows = true;
  win->Invalidate();
  Pump();
  RECT update;
  // After the failing paint the window has no update region left, so it is not painted again and
  // again.
  EXPECT_FALSE(GetUpdateRect(win->Handle(), &update, FALSE));
  ASSERT_EQ(ReportedErrors().size(), 2u);
  EXPECT_EQ(ReportedErrors()[1], u"paint failed");
  // Cleared here after the checks.
  ReportedErrors().clear();
}

TEST_F(ControlsTest, ADoubleBufferedControlPaintsThroughAMemoryBitmap) {
  TForm* form = NewForm();
  auto* win = Child<TWinProbe>(form, Bounds(10, 10, 60, 40));
  Child<TProbe>(win, Bounds(20, 20, 10, 10), nullptr, "inner")->SetColor(clLime);
  win->SetDoubleBuffered(true);
  win->Invalidate();
  Pump();
  // Double buffering hands Paint a memory DC.
  EXPECT_EQ(win->PaintDCType, static_cast<DWORD>(OBJ_MEMDC));

  TBitmap bitmap(60, 40);
  // PaintTo draws the control and its windowless child into the bitmap's DC at 0,0.
  win->PaintTo(bitmap.Canvas().Handle(), 0, 0);
  EXPECT_EQ(bitmap.Canvas().Pixel(5, 5), clBlue);
  EXPECT_EQ(bitmap.Canvas().Pixel(2, 30), clRed);
  EXPECT_EQ(bitmap.Canvas().Pixel(25, 25), clLime);  // the windowless child, painted by its parent

  // What reached the screen.
  HDC dc = GetDC(win->Handle());
  // GetPixel returns a COLORREF, so the expected values are written with RGB.
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 25, 25), RGB(0, 255, 0));
  ReleaseDC(win->Handle(), dc);
}

TEST_F(ControlsTest, FontAndColourFollowTheParentUntilSetOnTheControl) {
  TForm* form = NewForm();
  auto* panel = Child<TWinProbe>(form, Bounds(0, 0, 100, 100));
  auto* inner = Child<TWinProbe>(panel, Bounds(0, 0, 50, 50));
  auto* probe = Child<TProbe>(panel, Bounds(60, 0, 10, 10), nullptr, "p");

  form->Font().SetHeight(-20);
  // A font change on the form reaches the panel and, through it, inner.
  EXPECT_EQ(panel->Font().Height(), -20);
  EXPECT_EQ(inner->Font().Height(), -20);
  const int changesBefore = inner->FontChanges;

  // Changing any font property on a control stops it following its parent's font.
  inner->Font().SetStyle(fsBold);
  EXPECT_FALSE(inner->ParentFont());
  form->Font().SetHeight(-30);
  EXPECT_EQ(panel->Font().Height(), -30);
  EXPECT_EQ(probe->Font().Height(), -30);
  EXPECT_EQ(inner->Font().Height(), -20);
  // Only its own style change counted; the form's later height change did not reach inner.
  EXPECT_EQ(inner->FontChanges, changesBefore + 1);
  // Turning ParentFont back on takes the parent's font at once.
  inner->SetParentFont(true);
  EXPECT_EQ(inner->Font().Height(), -30);

  EXPECT_EQ(panel->Color(), form->Color());
  panel->SetColor(clYellow);
  EXPECT_FALSE(panel->ParentColor());
  EXPECT_EQ(probe->Color(), clRed);  // set in its constructor
  probe->SetParentColor(true);
  EXPECT_EQ(probe->Color(), clYellow);
  form->SetColor(clNavy);
  // The panel's own colour now stops the form's colour, and inner, still following, takes yellow
  // from the panel.
  EXPECT_EQ(panel->Color(), clYellow);
  EXPECT_EQ(inner->Color(), clYellow);

  // Set to the colour it already has, it stops following all the same.
  probe->SetColor(clYellow);
  // Setting a colour clears ParentColor even when the value does not change, so the later panel
  // colour is ignored.
  EXPECT_FALSE(probe->ParentColor());
  panel->SetColor(clAqua);
  EXPECT_EQ(probe->Color(), clYellow);
}

TEST_F(ControlsTest, DisabledAndHiddenControlsStepAside) {
  TForm* form = NewForm();
  auto* probe = Child<TProbe>(form, Bounds(10, 10, 20, 20), &log, "p");
  std::vector<std::string> formPresses;
  form->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int x, int y) { formPresses.push_back(Pos(x, y)); };
  probe->SetEnabled(false);
  // The disabled windowless probe lets the press through to the form, which sees it in its own
  // coordinates.
  SendMouse(*form, WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  SendMouse(*form, WM_LBUTTONUP, 15, 15);
  EXPECT_EQ(formPresses, std::vector<std::string>{"15,15"});

  auto* panel = Child<TWinProbe>(form, Bounds(50, 10, 100, 100));
  auto* inner = Child<TWinProbe>(panel, Bounds(0, 0, 50, 50));
  panel->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(panel->Handle()));
  const int innerChanges = inner->ShowingChanges;
  panel->Hide();
  EXPECT_FALSE(IsWindowVisible(panel->Handle()));
  // Hiding the panel leaves inner Visible but not Showing; showing the panel again calls
  // ShowingChanged on inner a second time.
  EXPECT_FALSE(inner->Showing());
  EXPECT_TRUE(inner->Visible());
  panel->Show();
  EXPECT_TRUE(inner->Showing());
  EXPECT_TRUE(IsWindowVisible(inner->Handle()));
  EXPECT_EQ(inner->ShowingChanges, innerChanges + 2);
}

TEST_F(ControlsTest, KeysReachTheFocusedControlAndTabMovesTheFocus) {
  TForm* form = NewForm();
  auto* a = Child<TWinProbe>(form, Bounds(10, 10, 50, 50), &log, "a");
  auto* b = Child<TWinProbe>(form, Bounds(70, 10, 50, 50), &log, "b");
  auto* notAStop = Child<TWinProbe>(form, Bounds(130, 10, 50, 50), &log, "c");
  notAStop->SetTabStop(false);
  a->SetFocus();
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(form->ActiveControl(), a);

  // The key-down reaches the focused control as 'K', and the character arrives in lowercase
  // because no Shift is held.
  TypeKey('K');
  EXPECT_EQ(a->KeysDown, std::vector<WORD>{'K'});
  EXPECT_EQ(a->Typed, u"k");

  TypeKey(VK_TAB);
  EXPECT_TRUE(b->Focused());
  // Tab skips the control that is no tab stop and wraps back to a; Shift+Tab goes backwards.
  TypeKey(VK_TAB);  // c is no tab stop
  EXPECT_TRUE(a->Focused());
  TypeKey(VK_TAB, ssShift);
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(log, (Log{"a enter focus", "a exit focus", "b enter focus", "b exit focus", "a enter focus", "a exit focus",
                      "b enter focus"}));
  // Tab is taken by the form for focus moves and never reaches the control's KeyDown.
  EXPECT_TRUE(b->KeysDown.empty());  // Tab went to the form
}

TEST_F(ControlsTest, TheFormsShortcutsComeBeforeTheFocusedControl) {
  TForm* form = NewForm();
  auto* a = Child<TWinProbe>(form, Bounds(10, 10, 50, 50));
  a->SetFocus();
  std::vector<WPARAM> shortcuts;
  // The handler sees every key before the focused control; returning true consumes it. It reads
  // Ctrl itself through GetKeyState.
  form->ShortCutHandler = [&](const MSG& key) {
    shortcuts.push_back(key.wParam);
    return key.wParam == 'Q' && GetKeyState(VK_CONTROL) < 0;
  };
  TypeKey('Q', ssCtrl);
  TypeKey('W', ssCtrl);
  EXPECT_EQ(shortcuts, (std::vector<WPARAM>{'Q', 'W'}));
  // Ctrl+Q was consumed, so only W reached the focused control.
  EXPECT_EQ(a->KeysDown, std::vector<WORD>{'W'});
}

TEST_F(ControlsTest, TheWheelStepsPerNotchAndUnhandledTurnsGoToTheParent) {
  TForm* form = NewForm();
  auto* panel = Child<TWinProbe>(form, Bounds(0, 0, 200, 150));
  auto* view = Child<TWinProbe>(panel, Bounds(10, 10, 100, 100));
  int up = 0, down = 0, parentDown = 0;
  view->OnMouseWheelUp = [&](TComponent*, TShiftState, TPoint, bool& handled) {
    ++up;
    handled = true;
  };
  view->OnMouseWheelDown = [&](TComponent*, TShiftState, TPoint, bool& handled) {
    ++down;
    handled = true;
  };
  panel->OnMouseWheelDown = [&](TComponent*, TShiftState, TPoint, bool& handled) {
    ++parentDown;
    handled = true;
  };
  // The wheel message carries its point in screen coordinates.
  const LPARAM where = PointToLParam(view->ClientToScreen({5, 5}));
  SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), where);
  SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), where);
  // A delta of two notches gives two up events; one negative notch gives one down event.
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 1);

  // A handled general wheel event stops the per-direction handlers.
  view->OnMouseWheel = [](TComponent*, TShiftState, int, TPoint, bool& handled) { handled = true; };
  SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), where);
  EXPECT_EQ(up, 2);

  // With no handler left on view, the turn goes to its parent panel.
  view->OnMouseWheel = nullptr;
  view->OnMouseWheelDown = nullptr;
  SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), where);
  EXPECT_EQ(parentDown, 1);
}

TEST_F(ControlsTest, AContextMenuRequestReachesTheControlUnderThePoint) {
  TForm* form = NewForm();
  auto* probe = Child<TProbe>(form, Bounds(20, 30, 40, 40), nullptr, "p");
  std::vector<std::string> asked;
  probe->OnContextPopup = [&](TComponent*, TPoint p, bool& handled) {
    asked.push_back(Pos(p.X, p.Y));
    handled = true;
  };
  // The point 25,37 on the form lies in the probe at 20,30, so the probe sees 5,7; the message
  // returns 1 when handled.
  const LPARAM where = PointToLParam(form->ClientToScreen({25, 37}));
  EXPECT_EQ(SendMessageW(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()), where), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"5,7"});
}

TEST_F(ControlsTest, SiblingsHearOfAPressedButtonAndTheFocusedControlOfCancelMode) {
  TForm* form = NewForm();
  auto* panel = Child<TWinProbe>(form, Bounds(0, 0, 200, 100));
  auto* b1 = Child<TProbe>(panel, Bounds(0, 0, 10, 10), &log, "b1");
  Child<TProbe>(panel, Bounds(20, 0, 10, 10), &log, "b2");
  Child<TProbe>(panel, Bounds(40, 0, 10, 10), &log, "b3");
  b1->SetName(u"B1");
  TMessage pressed{CM_BUTTONPRESSED, 0, reinterpret_cast<LPARAM>(b1), 0};
  // Broadcast reaches every child of the panel, the sender included; the pointer put in the
  // message is what ButtonPressed receives as sender.
  panel->Broadcast(pressed);
  EXPECT_EQ(log, (Log{"b1 pressed by B1", "b2 pressed by B1", "b3 pressed by B1"}));

  auto* focused = Child<TWinProbe>(form, Bounds(0, 120, 50, 50));
  focused->SetFocus();
  // Pressing on b1 sends a cancel-mode notice to the focused control, naming b1.
  SendMouse(*panel, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
  SendMouse(*panel, WM_LBUTTONUP, 2, 2);
  EXPECT_EQ(focused->CancelledBy, b1);
}

TEST_F(ControlsTest, ASystemEditBoxWorksUnderTheLayer) {
  TForm* form = NewForm();
  auto* edit = Child<TTestEdit>(form, Bounds(10, 10, 120, 24));
  edit->SetFocus();
  TypeKey('A');
  TypeKey('X');  // dropped by KeyPress
  TypeKey('B');
  // 'A' and 'B' arrive in lowercase and x was dropped, so the text is "ab" and there were two
  // changes.
  EXPECT_EQ(edit->Text(), u"ab");
  EXPECT_EQ(edit->Changes, 2);
  // The edit box follows its parent's font; the font's height is read back from the window itself.
  form->Font().SetHeight(-17);  // the edit follows its parent's font
  LOGFONTW used{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(edit->Handle(), WM_GETFONT, 0, 0)), sizeof(used), &used);
  EXPECT_EQ(used.lfHeight, -17);

  edit->SetText(u"hello");
  HWND before = edit->Handle();
  // Recreating the window gives a new handle but keeps its text, visibility and parent.
  edit->RecreateWnd();
  EXPECT_NE(edit->Handle(), before);
  EXPECT_EQ(edit->Text(), u"hello");
  EXPECT_TRUE(IsWindowVisible(edit->Handle()));
  EXPECT_EQ(GetParent(edit->Handle()), form->Handle());
}

TEST_F(ControlsTest, TheCursorComesFromTheControlUnderTheMouseUnlessTheScreenSetsOne) {
  TForm* form = NewForm();
  auto* probe = Child<TProbe>(form, Bounds(10, 10, 40, 40), nullptr, "p");
  probe->SetCursor(crHandPoint);
  form->SetCursor(crCross);
  auto cursorAt = [&](int x, int y) {
    TPoint p = form->ClientToScreen({x, y});
    SetCursorPos(p.X, p.Y);
    SendMessageW(form->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(form->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  // The control under the mouse supplies the cursor, and the form's own cursor applies elsewhere.
  EXPECT_EQ(cursorAt(20, 20), Screen().Cursors(crHandPoint));
  EXPECT_EQ(cursorAt(150, 100), Screen().Cursors(crCross));
  // A screen cursor overrides every control until set back to crDefault, which is done here so
  // later tests are not affected.
  Screen().SetCursor(crHourGlass);
  EXPECT_EQ(cursorAt(20, 20), Screen().Cursors(crHourGlass));
  Screen().SetCursor(crDefault);
  SetCursorPos(0, 0);
}

}  // namespace

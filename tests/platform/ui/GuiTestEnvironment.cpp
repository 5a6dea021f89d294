/*
 * Helpers for tests that use real windows. A global environment routes the application's
 * exceptions into ReportedErrors; each GuiTest clears that list in SetUp and expects it to be
 * empty in TearDown. A listener removes any WM_QUIT left behind after each test. Messages are
 * pumped, and mouse and key input is synthesised, through the application's message loop. Forms
 * and controls made by a fixture are freed newest first, followed by a pump so that deferred frees
 * are handled before errors are checked.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "tests/platform/ui/GuiTest.h"

#include "platform/graphics/Bitmap.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Set before any test runs, so errors are collected instead of shown.
    Application().OnException = [](std::exception_ptr error) {
      ReportedErrors().push_back(TApplication::ExceptionMessage(error));
    };
  }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A test that quits the application (a version gate, a run of the loop) leaves the quit to
// itself: the next test starts with a loop that can run.
class QuitForgetter : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    MSG msg;
    // Every queued WM_QUIT is removed, since one left over would end the next test's loop at once;
    // ResetTerminated clears the application's own flag.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    Application().ResetTerminated();
  }
};

// Runs at static initialisation; googletest takes ownership of the appended listener.
const bool kQuitForgetterAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new QuitForgetter);
  return true;
}();

}  // namespace

std::vector<String>& ReportedErrors() {
  // A function-local static, so it can be used from any other static initialiser.
  static std::vector<String> errors;
  return errors;
}

void Pump() { Application().ProcessMessages(); }

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application().ProcessMessages();
    // With no handles, MsgWaitForMultipleObjects sleeps up to 5 ms or until input arrives, and
    // done() is checked again on the next turn.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

int CountGdiObjects() {
  int count = 0;
  // GetObjectType returns 0 for a value that is not a live GDI handle, so each nonzero result
  // counts one object.
  for (uintptr_t value = 1; value <= 0xFFFF; ++value)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0) ++count;
  return count;
}

LRESULT SendMouse(TWinControl& control, UINT msg, int x, int y, WPARAM keys) {
  return SendMessageW(control.Handle(), msg, keys, PointToLParam({x, y}));
}

void SendKey(TWinControl& control, WORD key, TShiftState shift, bool release) {
  BYTE state[256];
  GetKeyboardState(state);
  BYTE saved[256];
  std::copy(std::begin(state), std::end(state), saved);
  // Shift and Ctrl are set or cleared to match shift, unlike TypeKey, which only adds them; the
  // sent messages are handled before the saved state is restored.
  state[VK_SHIFT] = (shift & ssShift) ? 0x80 : 0;
  state[VK_CONTROL] = (shift & ssCtrl) ? 0x80 : 0;
  SetKeyboardState(state);
  const bool alt = shift & ssAlt;
  // Bit 29 is the context code for Alt; the key-up value adds the previous-state and transition
  // bits to a repeat count of 1.
  const LPARAM context = alt ? LPARAM(1) << 29 : 0;
  SendMessageW(control.Handle(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | context);
  if (release) SendMessageW(control.Handle(), alt ? WM_SYSKEYUP : WM_KEYUP, key, LPARAM(0xC0000001) | context);
  SetKeyboardState(saved);
}

void TypeKey(WORD key, TShiftState shift) {
  HWND focus = GetFocus();
  BYTE state[256] = {};
  GetKeyboardState(state);
  BYTE saved[256];
  std::copy(std::begin(state), std::end(state), saved);
  if (shift & ssShift) state[VK_SHIFT] = 0x80;
  if (shift & ssCtrl) state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  // Repeat count 1 with the scan code in bits 16 to 23; the key-up also sets bits 30 and 31.
  const LPARAM data = 1 | (LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  PostMessageW(focus, WM_KEYDOWN, key, data);
  PostMessageW(focus, WM_KEYUP, key, data | (LPARAM(3) << 30));
  // The pump runs before the state is restored, so handlers of the posted keys see the modifiers
  // held.
  Pump();
  SetKeyboardState(saved);
}

void GuiTest::SetUp() {
  ReportedErrors().clear();
  // The mouse starts over no control and away from where tests put their forms, with
  // no move of an earlier test still queued.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  Pump();
  Application().SetMouseControl(nullptr);
}

void GuiTest::TearDown() {
  // Freed newest first, then pumped, so closes and frees are handled before the error check; only
  // the first error's message is printed.
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it) (*it)->Free();
  FForms.clear();
  Pump();
  EXPECT_TRUE(ReportedErrors().empty()) << (ReportedErrors().empty() ? "" : ToUtf8(ReportedErrors().front()));
}

void BackdropTest::NewBackdrop(int width, int height) {
  FForm = NewForm(width, height);
  // A white windowed child covering the client area; PixelAt paints just this child into a bitmap
  // of its size.
  FBack = new TWinControl(FForm);
  FBack->SetBounds(0, 0, width, height);
  FBack->SetColor(clWhite);
  FBack->SetParent(FForm);
}

TColor BackdropTest::PixelAt(int x, int y) {
  TBitmap bitmap(FBack->Width(), FBack->Height());
  FBack->PaintTo(bitmap.Canvas().Handle(), 0, 0);
  return bitmap.Canvas().Pixel(x, y);
}

void SharedFormTest::TearDownTestSuite() {
  if (!SForm) return;
  SForm->Free();
  SForm = nullptr;
  Pump();
}

void SharedFormTest::TearDown() {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) (*it)->Free();
  FControls.clear();
  GuiTest::TearDown();
}

TForm& SharedFormTest::SharedForm() {
  // Made by the first call and kept in a static across the suite's tests, using the bounds of the
  // fixture that asked first.
  if (!SForm) {
    SForm = CreateComponent<TForm>(&Application());
    SForm->SetBounds(FFormBounds.Left, FFormBounds.Top, FFormBounds.Width(), FFormBounds.Height());
    if (FFormClient.cx > 0) SForm->SetClientSize(FFormClient.cx, FFormClient.cy);
    SForm->Show();
    Pump();
  }
  return *SForm;
}

TForm* GuiTest::NewForm(int clientWidth, int clientHeight, bool show) {
  TForm* form = CreateComponent<TForm>(&Application());
  FForms.push_back(form);
  // The bounds only give a starting size; SetClientSize then sets the exact client area.
  form->SetBounds(100, 100, clientWidth + 50, clientHeight + 50);
  form->SetClientSize(clientWidth, clientHeight);
  if (show) {
    form->Show();
    Pump();
  }
  return form;
}

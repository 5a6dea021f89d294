#pragma once
// Support for tests that make real windows: the application's errors are collected
// instead of shown, messages are pumped on demand, and the forms a test makes go with it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/base/String.h"

// Messages of the errors that reached the application's handler.
std::vector<String>& ReportedErrors();

// Handles every queued message.
void Pump();
// Handles messages until done() holds or timeoutMs passed; returns done(). The bound
// only keeps a broken test from hanging: a loaded machine may need far longer than
// the usual milliseconds, so callers that expect done() pass no shorter one.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 120000);

// GDI objects of this process alive now (fonts, brushes, pens, bitmaps, regions, DCs...),
// counted by handle value: GetGuiResources gives 0 under Wine. Stock objects count too,
// so compare two counts.
int CountGdiObjects();

// Sets the system's wheel lines while it lives, for this session only (not saved to the
// user's profile), and puts the old value back.
class TWheelLinesSetting {
 public:
  explicit TWheelLinesSetting(UINT lines) {
    FSaved = SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &FOld, 0) != 0;
    FApplied = FSaved && SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0) != 0;
  }
  ~TWheelLinesSetting() {
    if (FApplied) SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, FOld, nullptr, 0);
  }
  TWheelLinesSetting(const TWheelLinesSetting&) = delete;
  TWheelLinesSetting& operator=(const TWheelLinesSetting&) = delete;
  bool Applied() const { return FApplied; }

 private:
  UINT FOld = 0;
  bool FSaved = false;
  bool FApplied = false;
};

// Sends a mouse message to a control's window with the point in its client coordinates.
LRESULT SendMouse(TWinControl& control, UINT msg, int x, int y, WPARAM keys = 0);
// Posts a key's down and up (with a character for printable keys) to the focused window
// and lets the message loop handle them, as typing does.
void TypeKey(WORD key, TShiftState shift = 0);
// Sends a key straight to a control's window with the modifiers set in the keyboard
// state (Alt makes it a system key); with release false it stays held, so the next press
// of the same key is a repeat.
void SendKey(TWinControl& control, WORD key, TShiftState shift = 0, bool release = true);

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A form shown at (100, 100) with the given client size; freed after the test.
  TForm* NewForm(int clientWidth = 300, int clientHeight = 200, bool show = true);

 private:
  std::vector<TForm*> FForms;
};

// A form with a white windowed backdrop over its client area, for paintings of what it
// shows: PaintTo of the form itself would place its frame and caption at the origin.
class BackdropTest : public GuiTest {
 protected:
  // A new form of this client size (made the test's FForm) and its backdrop (FBack).
  void NewBackdrop(int width, int height);
  // The backdrop as it paints now, at (x, y) of the form's client area.
  TColor PixelAt(int x, int y);

  TForm* FForm = nullptr;
  TWinControl* FBack = nullptr;
};

// Tests of a suite that share one form: under Wine without a window manager every
// top-level window that goes away costs a wait. The form goes with the suite; the
// controls a test puts on it go with the test, the newest first.
class SharedFormTest : public GuiTest {
 protected:
  // The form's bounds and, when given, the client size it is then set to.
  explicit SharedFormTest(TRect AFormBounds, TSize AFormClient = {0, 0})
      : FFormBounds(AFormBounds), FFormClient(AFormClient) {}

  static void TearDownTestSuite();
  void TearDown() override;

  // The shared form, made and shown by the suite's first call.
  TForm& SharedForm();
  // A control made and parented on the shared form, freed after the test.
  template <class T>
  T* NewOnSharedForm() {
    TForm& form = SharedForm();
    T* control = CreateComponent<T>(&form);
    FControls.push_back(control);
    control->SetParent(&form);
    return control;
  }

 private:
  static inline TForm* SForm = nullptr;
  TRect FFormBounds;
  TSize FFormClient;
  std::vector<TControl*> FControls;
};

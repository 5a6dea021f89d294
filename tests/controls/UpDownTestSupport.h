#pragma once
// The fixture of the auto-repeat buttons and the controls made of them: their timers are
// manual ones the test fires, the look is the classic one on every machine unless a test
// sets FStylesOn, the cursor starts and ends in the corner, and a form is there.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Timer.h"
#include "QdUnits/controls/QdUpDownButton.h"
#include "tests/platform/ui/GuiTest.h"

class UpDownTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    SetCursorPos(0, 0);
    FOldTimers = SetTimerFactory([this]() -> std::unique_ptr<ITimer> {
      auto timer = std::make_unique<TManualTimer>();
      FTimers.push_back(timer.get());
      return timer;
    });
    FOldStyles = SetUpDownStylesQuery([this] { return FStylesOn; });
    FForm = NewForm(300, 200);
  }
  void TearDown() override {
    SetTimerFactory(FOldTimers);
    SetUpDownStylesQuery(FOldStyles);
    SetCursorPos(0, 0);
    GuiTest::TearDown();
  }

  std::vector<TManualTimer*> FTimers;
  TTimerFactory FOldTimers;
  std::function<bool()> FOldStyles;
  bool FStylesOn = false;
  TForm* FForm = nullptr;
};

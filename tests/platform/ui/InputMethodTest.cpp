/*
 * Checks that DisableInputMethod removes the input context of the window it is given, while a
 * second form keeps its own.
 */
#include "platform/ui/InputMethod.h"

#include <imm.h>

#include "tests/platform/ui/GuiTest.h"

using InputMethodTest = GuiTest;

TEST_F(InputMethodTest, AWindowWithTheInputMethodOffHasNoInputContext) {
  TForm* form = NewForm();
  // Ownerless, so the test deletes it itself.
  auto* other = new TForm(nullptr);
  HWND window = form->Handle();
  HIMC before = ImmGetContext(window);
  ASSERT_NE(before, nullptr);  // a window starts with the thread's input context
  ImmReleaseContext(window, before);

  DisableInputMethod(window);
  HIMC after = ImmGetContext(window);
  EXPECT_EQ(after, nullptr);
  if (after) ImmReleaseContext(window, after);

  // Other windows keep theirs.
  HIMC untouched = ImmGetContext(other->Handle());
  EXPECT_NE(untouched, nullptr);
  if (untouched) ImmReleaseContext(other->Handle(), untouched);
  delete other;
}

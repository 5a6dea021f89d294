#include "QdUnits/controls/QdPopupMenu.h"

#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// Wine places the menu at the point whatever rectangle is excluded, so only the showing,
// the choice and the closing are looked at here.
TEST(QdPopupMenuTest, AMenuShownThroughThePopupListRunsTheChoiceAndReportsItsClosing) {
  TQdPopupMenu menu;
  EXPECT_TRUE(PopupList().Contains(&menu));
  ASSERT_NE(PopupList().Window(), nullptr);
  int chosen = 0, closed = 0;
  menu.Items().Add(u"First").OnClick = [&](TMenuItem&) { ++chosen; };
  menu.Items().Add(u"Second");
  menu.OnClose = [&](TQdPopupMenu& sender) {
    EXPECT_EQ(&sender, &menu);
    ++closed;
  };
  const TRect exclude = Rect(100, 100, 160, 124);
  RECT shown{};
  TMenuScript script([&] {
    HWND window = TMenuScript::MenuWindow();
    GetWindowRect(window, &shown);
    EXPECT_EQ(closed, 0);
    PostMessageW(window, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
  });
  menu.PopupExcluding(exclude.Left, exclude.Bottom, exclude);
  EXPECT_EQ(shown.left, exclude.Left);
  EXPECT_EQ(shown.top, exclude.Bottom);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(closed, 1);
}

TEST(QdPopupMenuTest, MenusLeaveThePopupListWhenFreed) {
  auto menu = std::make_unique<TQdPopupMenu>();
  TQdPopupMenu* p = menu.get();
  menu.reset();
  EXPECT_FALSE(PopupList().Contains(p));
}

}  // namespace

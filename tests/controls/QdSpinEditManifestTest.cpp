// The spin edit under the program's manifest, where the system edit is the themed one.
#include <algorithm>
#include <vector>

#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

class QdSpinEditManifestTest : public GuiTest {};

}  // namespace

// The themed edit paints over its children when the focus comes and goes; the button
// must still show once all is painted, the same as after drawing it again.
TEST_F(QdSpinEditManifestTest, TheButtonShowsAfterTheEditHasPainted) {
  TForm* form = NewForm(300, 200);
  auto* edit = CreateComponent<TQdSpinEdit>(form);
  edit->SetBounds(20, 20, 120, 24);
  edit->SetParent(form);
  edit->SetValue(12);
  auto* other = CreateComponent<TQdEdit>(form);
  other->SetBounds(20, 60, 120, 24);
  other->SetParent(form);
  Pump();
  ASSERT_TRUE(FocusControl(*edit));
  Pump();
  ASSERT_TRUE(FocusControl(*other));
  Pump();
  HWND button = edit->UpDownButton().Handle();
  ASSERT_TRUE(IsWindowVisible(button));
  const auto shown = WindowOnScreen(button);
  const auto redrawn = CaptureWindow(button);
  ASSERT_EQ(shown->Width(), redrawn->Width());
  std::vector<TColor> colours;
  int differing = 0;
  for (int y = 0; y < redrawn->Height(); ++y)
    for (int x = 0; x < redrawn->Width(); ++x) {
      const TColor p = redrawn->Canvas().Pixel(x, y);
      differing += shown->Canvas().Pixel(x, y) != p;
      if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
    }
  EXPECT_GE(colours.size(), 2u);  // arrows on a face
  EXPECT_EQ(differing, 0);
}

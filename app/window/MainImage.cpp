// The main window's Image menu and the image view's events: zoom, fit, rotation,
// inversion, animation speed, the loupe, the context menu and the mouse shortcuts.
#include "app/window/Main.h"

#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/image/QdImageView.h"
#include "app/dialogs/ConfigCustomRate.h"
#include "app/formats/ImageSteps.h"
#include "app/window/MainSupport.h"
#include "app/window/QdFileList.h"
#include "platform/pictures/ImageHeaders.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"

namespace {

// Matches substrings of item and action names. For example "ActImageSubZoomIn" contains
// "ActImageSubZoom", so every zoom action passes the filter in BuildZoomMenu.
bool Contains(StringView text, StringView part) { return text.find(part) != StringView::npos; }

}  // namespace

// ---------------------------------------------------------------------------
// Menu states

bool TMainForm::IsImageShown() const { return ListWithFile() && GetVisibleView() == ImageView201; }

// The speed can change only for a GIF or ANI shown at rate 1.0. At any other zoom the speed items
// are disabled.
bool TMainForm::CanChangeAnimationSpeed() const {
  const int kind = CurrentKind();
  return IsImageShown() && (kind == ifGif || kind == ifAni) && ImageView201->ScalingRate() == 1.0;
}

// Image1Click and BuildImagePopup both call this, so the menu bar and its popup copy agree on
// enabled and checked states. Separator lines are left alone.
void TMainForm::SetImageItemState(TMenuItem& item) {
  if (item.IsLine()) return;
  const String& name = item.Name();
  // Items named with AnimationSpeed follow CanChangeAnimationSpeed. Every other item needs only a
  // shown image.
  item.SetEnabled(Contains(name, u"AnimationSpeed") ? CanChangeAnimationSpeed() : IsImageShown());
  if (Contains(name, u"ToggleShowLoupe")) item.SetChecked(ImageView201->LoupeActive());
  // Submenus are rebuilt after enabling is set, because BuildZoomMenu reads the parent's Enabled
  // state.
  if (name == u"Zoom1") BuildZoomMenu(item);
  if (name == u"FitTo1") BuildFitMenu(item);
}

void TMainForm::BuildZoomMenu(TMenuItem& parent) {
  parent.Clear();
  // The submenu is cleared on each opening, and a disabled parent stays empty.
  if (!parent.Enabled()) return;
  const double rate = ImageView201->ScalingRate();
  const String& decimal = FNumberSeparators.Decimal;
  // Adds one item per zoom action, in action-list order. The zoom in and zoom out captions show
  // the rate that step would reach from the current one.
  for (int i = 0; i < ActionList1->Count(); ++i) {
    TAction& action = ActionList1->Items(i);
    if (!Contains(action.Name(), u"ActImageSubZoom")) continue;
    TMenuItem& item = parent.Add();
    item.SetAction(&action);
    if (action.Name() == u"ActImageSubZoomIn") {
      item.SetCaption(ZoomItemCaption(action.Caption(), ZoomedIn(rate), decimal));
    } else if (action.Name() == u"ActImageSubZoomOut") {
      item.SetCaption(ZoomItemCaption(action.Caption(), ZoomedOut(rate), decimal));
      // A separator follows the zoom-out item, so the zoom actions listed after it form a second
      // group.
      parent.Add(u"-");
    }
  }
}

void TMainForm::BuildFitMenu(TMenuItem& parent) {
  BuildSubMenuFromActions(parent, u"ActImageSubFitTo");
  const int current = ImageView201->ViewOptions().ScalingType();
  // Checks the item whose index equals the current scaling type. The mark is right only while the
  // ActImageSubFitTo actions are built in the order of the TQdScalingType values.
  for (int i = 0; i < parent.Count(); ++i) parent.Items(i).SetChecked(i == current);
}

void TMainForm::Image1Click() {
  TMenuItem& menu = *FindMenuItem(u"Image1");
  for (int i = 0; i < menu.Count(); ++i) SetImageItemState(menu.Items(i));
}

// Copies the Image menu's top items with caption, name and action. SetImageItemState then finds
// the same names and builds the Zoom and FitTo submenus on the copies.
void TMainForm::BuildImagePopup() {
  TMenuItem& source = *FindMenuItem(u"Image1");
  TMenuItem& target = PopupMenu1->Items();
  target.Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TMenuItem& from = source.Items(i);
    TMenuItem& item = target.Add(from.Caption());
    item.SetName(from.Name());
    // Items without an action, lines among them, get none.
    if (from.Action()) item.SetAction(from.Action());
    SetImageItemState(item);
  }
}

void TMainForm::ImageView201ContextPopup(TPoint, bool&) { BuildImagePopup(); }

// ---------------------------------------------------------------------------
// The image operations

void TMainForm::RunImageCommand(const std::function<void(TQdFileList& list)>& command) {
  TQdFileList* list = ListWithFile();
  // Does nothing without a file, or when the current kind is not an image.
  if (!list || !IsImageKind(CurrentKind())) return;
  try {
    // Any exception from the command goes to ReportError for this list instead of leaving the
    // action handler.
    command(*list);
  } catch (...) {
    ReportError(*list, CurrentErrorText());
  }
}

// Commands call this from inside their own RunImageCommand. The nested call checks again and
// catches its own errors, so the outer catch never sees them.
void TMainForm::ApplyZoomRate(TQdFileList& list, double rate) {
  RunImageCommand([&](TQdFileList&) {
    TQdViewInfo& info = list.Items(list.FItemIndex)->ViewInfo;
    TControlScrollBar& horz = ImageView201->HorzScrollBar();
    TControlScrollBar& vert = ImageView201->VertScrollBar();
    // Saves scroll positions and ranges in the item's view info.
    auto store = [&] {
      info.HorzScrollPos = horz.Position();
      info.VertScrollPos = vert.Position();
      info.HorzScrollRange = horz.Range();
      info.VertScrollRange = vert.Range();
    };
    // The first store keeps the old values so the proportional mapping below has them.
    store();
    {
      // One repaint, with the part that was in view in view again.
      TUpdateBracket<TQdImageView> bracket(*ImageView201);
      // Only the rate changes; the angle and inversion are kept.
      ImageView201->Render(ImageView201->Angle(), ImageView201->IsInverted(), rate);
      // Maps the old position within the old range onto the new range on each axis.
      horz.SetPosition(ProportionalPosition(info.HorzScrollPos, info.HorzScrollRange, horz.Range()));
      vert.SetPosition(ProportionalPosition(info.VertScrollPos, info.VertScrollRange, vert.Range()));
    }
    // Records the new positions and ranges after rendering.
    store();
    UpdateInfo(list);
  });
}

void TMainForm::ApplyScalingType(TQdFileList& list, int scalingType) {
  RunImageCommand([&](TQdFileList&) {
    // Resets the list's viewed state before the scaling type changes, as the custom fit command
    // does.
    list.ResetViewed();
    ImageView201->ViewOptions().SetScalingType(static_cast<TQdScalingType>(scalingType));
    UpdateInfo(list);
  });
}

void TMainForm::ApplyAngle(TQdFileList& list, int angle) {
  RunImageCommand([&](TQdFileList&) {
    // Redraws with the current scaling type and inversion at the new angle.
    ImageView201->Fit(ImageView201->ViewOptions().ScalingType(), angle, ImageView201->IsInverted());
    UpdateInfo(list);
  });
}

// ---------------------------------------------------------------------------
// Commands

void TMainForm::ActImageShowImageInOriginalSizeExecute() {
  // Rate 1.0 is also the only rate at which the animation speed items are enabled.
  RunImageCommand([this](TQdFileList& list) { ApplyZoomRate(list, 1.0); });
}

void TMainForm::ActImageSubZoomInExecute() {
  RunImageCommand([this](TQdFileList& list) { ApplyZoomRate(list, ZoomedIn(ImageView201->ScalingRate())); });
}

void TMainForm::ActImageSubZoomOutExecute() {
  RunImageCommand([this](TQdFileList& list) { ApplyZoomRate(list, ZoomedOut(ImageView201->ScalingRate())); });
}

void TMainForm::ActImageSubZoomEnlargeExecute() {
  RunImageCommand([this](TQdFileList& list) { ApplyZoomRate(list, Enlarged(ImageView201->ScalingRate())); });
}

void TMainForm::ActImageSubZoomShrinkExecute() {
  RunImageCommand([this](TQdFileList& list) { ApplyZoomRate(list, Shrunk(ImageView201->ScalingRate())); });
}

void TMainForm::ActImageSubFitToExecute(int scalingType) {
  RunImageCommand([this, scalingType](TQdFileList& list) { ApplyScalingType(list, scalingType); });
}

void TMainForm::ActImageSubFitToCustomExecute() {
  RunImageCommand([this](TQdFileList& list) {
    list.ResetViewed();
    // The dialog previews on the view's options; it puts them back unless confirmed, and
    // is freed on every way out.
    ExecuteConfigCustomRate(this, ImageView201->ViewOptions(), [this](TMessage& message) { return AppHook(message); });
    // Runs after the dialog returns, whether or not it was confirmed.
    UpdateInfo(list);
  });
}

void TMainForm::ActImageRotateRightExecute() {
  RunImageCommand([this](TQdFileList& list) { ApplyAngle(list, TurnedRight(ImageView201->Angle())); });
}

void TMainForm::ActImageRotateLeftExecute() {
  RunImageCommand([this](TQdFileList& list) { ApplyAngle(list, TurnedLeft(ImageView201->Angle())); });
}

void TMainForm::ActImageInvertColorExecute() {
  RunImageCommand([this](TQdFileList& list) {
    ImageView201->Render(ImageView201->Angle(), !ImageView201->IsInverted(), ImageView201->ScalingRate());
    UpdateInfo(list);
  });
}

void TMainForm::ActImageIncreaseAnimationSpeedExecute() {
  RunImageCommand([this](TQdFileList& list) {
    const int kind = CurrentKind();
    // Only GIF and ANI have a speed. Other kinds return without UpdateInfo.
    if (kind == ifGif)
      ImageView201->SetGifSpeed(FasterSpeed(ImageView201->GifSpeed()));
    else if (kind == ifAni)
      ImageView201->SetAniSpeed(FasterSpeed(ImageView201->AniSpeed()));
    else
      return;
    UpdateInfo(list);
  });
}

void TMainForm::ActImageDecreaseAnimationSpeedExecute() {
  RunImageCommand([this](TQdFileList& list) {
    const int kind = CurrentKind();
    if (kind == ifGif)
      ImageView201->SetGifSpeed(SlowerSpeed(ImageView201->GifSpeed()));
    else if (kind == ifAni)
      ImageView201->SetAniSpeed(SlowerSpeed(ImageView201->AniSpeed()));
    else
      return;
    UpdateInfo(list);
  });
}

// Toggles the loupe. A plain double click on the image does the same.
void TMainForm::ActImageToggleShowLoupeExecute() {
  RunImageCommand([this](TQdFileList& list) {
    if (ImageView201->LoupeActive())
      ImageView201->StopLoupe();
    else
      ImageView201->StartLoupe();
    UpdateInfo(list);
  });
}

// ---------------------------------------------------------------------------
// The image view's events

void TMainForm::ImageView201ViewChanged() {
  // The position field is written only while the current file is an image, as the hex and text
  // caret events do.
  if (!IsImageKind(CurrentKind())) return;
  const TImageInfo& info = ImageView201->ImageInfo();
  Panel302->SetCaption(ImagePositionText(info.Width, info.Height, ImageView201->GetDisplayedWidth(),
                                         ImageView201->GetDisplayedHeight(), ImageView201->ScalingRate(),
                                         FNumberSeparators));
}

void TMainForm::ImageView201ImageMouseDown(TMouseButton button, TShiftState shift, int, int) {
  // Needs a left double click with no Shift, Ctrl or Alt.
  if (button == mbLeft && (shift & ssDouble) && !(shift & (ssShift | ssCtrl | ssAlt))) ActImageToggleShowLoupeExecute();
}

void TMainForm::ImageView201MouseWheelDown(TShiftState shift, TPoint, bool&) {
  // Shift or Alt with the wheel is ignored.
  if (shift & (ssShift | ssAlt)) return;
  // Ctrl zooms out. With no scroll bar in either direction, the wheel moves to the next file;
  // otherwise the view scrolls.
  if (shift & ssCtrl)
    ActImageSubZoomOutExecute();
  else if (!ImageView201->IsScrollBarVisible(false) && !ImageView201->IsScrollBarVisible(true))
    ActFileOpenNextFileExecute();
}

void TMainForm::ImageView201MouseWheelUp(TShiftState shift, TPoint, bool&) {
  if (shift & (ssShift | ssAlt)) return;
  // Ctrl zooms in. Without scroll bars, the wheel moves to the prior file.
  if (shift & ssCtrl)
    ActImageSubZoomInExecute();
  else if (!ImageView201->IsScrollBarVisible(false) && !ImageView201->IsScrollBarVisible(true))
    ActFileOpenPriorFileExecute();
}

// When a resize ends, the image is fitted again with its scaling type, angle and inversion. Errors
// are reported through RunImageCommand.
void TMainForm::ImageView201ExitResize() {
  RunImageCommand([this](TQdFileList&) {
    ImageView201->Fit(ImageView201->ViewOptions().ScalingType(), ImageView201->Angle(), ImageView201->IsInverted());
  });
}

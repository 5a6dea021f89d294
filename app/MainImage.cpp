// The main window's Image menu and the image view's events: zoom, fit, rotation,
// inversion, animation speed, the loupe, the context menu and the mouse shortcuts.
#include "app/Main.h"

#include "app/MainSupport.h"
#include "app/QdFileList.h"

void TMainForm::Image1Click() {}
void TMainForm::ApplyZoomRate(TQdFileList&, double) {}
void TMainForm::ApplyScalingType(TQdFileList&, int) {}
void TMainForm::ApplyAngle(TQdFileList&, int) {}
void TMainForm::ActImageShowImageInOriginalSizeExecute() {}
void TMainForm::ActImageSubZoomInExecute() {}
void TMainForm::ActImageSubZoomOutExecute() {}
void TMainForm::ActImageSubZoomEnlargeExecute() {}
void TMainForm::ActImageSubZoomShrinkExecute() {}
void TMainForm::ActImageSubFitToExecute(int) {}
void TMainForm::ActImageSubFitToCustomExecute() {}
void TMainForm::ActImageRotateRightExecute() {}
void TMainForm::ActImageRotateLeftExecute() {}
void TMainForm::ActImageInvertColorExecute() {}
void TMainForm::ActImageIncreaseAnimationSpeedExecute() {}
void TMainForm::ActImageDecreaseAnimationSpeedExecute() {}
void TMainForm::ActImageToggleShowLoupeExecute() {}
void TMainForm::BuildImagePopup() {}
void TMainForm::ImageView201ViewChanged() {}
void TMainForm::ImageView201ContextPopup(TPoint, bool&) {}
void TMainForm::ImageView201ImageMouseDown(TMouseButton, TShiftState, int, int) {}
void TMainForm::ImageView201MouseWheelDown(TShiftState, TPoint, bool&) {}
void TMainForm::ImageView201MouseWheelUp(TShiftState, TPoint, bool&) {}
void TMainForm::ImageView201ExitResize() {}

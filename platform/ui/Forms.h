#pragma once
// Forms: the top-level windows of the program, shown modelessly (Show) or modally
// (ShowModal), with the creation, showing, closing and destruction events, keyboard
// focus among their controls, and Tab between them.
#include <windows.h>

#include <functional>

#include "platform/ui/WinControl.h"

class TMainMenu;

enum TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = IDOK;
inline constexpr TModalResult mrCancel = IDCANCEL;
inline constexpr TModalResult mrAbort = IDABORT;
inline constexpr TModalResult mrRetry = IDRETRY;
inline constexpr TModalResult mrIgnore = IDIGNORE;
inline constexpr TModalResult mrYes = IDYES;
inline constexpr TModalResult mrNo = IDNO;
inline constexpr TModalResult mrClose = 8;

using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition value) { FPosition = value; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  void SetClientSize(int AWidth, int AHeight);
  void SetClientWidth(int value) { SetClientSize(value, ClientHeight()); }
  void SetClientHeight(int value) { SetClientSize(ClientWidth(), value); }

  // The menu bar; the form passes its window's messages to it. Null: no bar.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* value);

  // The control that has (or gets, when the form is activated) the keyboard focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to the next (or previous) control that can take it, in Tab order.
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
  bool Active() const;

  // Closing: OnClose chooses what happens (caHide by default); closing the main form ends
  // the application; a modal form only sets ModalResult to mrCancel.
  void Close();
  // Shows the form modally and returns its ModalResult once that is not mrNone.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  bool Modal() const { return FModal; }
  // Frees the form once the messages being handled are done.
  void Release();

  // Moves the form to (left, top), kept inside the work area of the monitor it then lies
  // on, so its caption stays reachable (the top left corner wins when it is larger).
  void MoveWithinWorkArea(int left, int top);
  // Centred on the control's client area, kept inside the work area as above.
  void CentreWithinWorkArea(const TControl& on);

  // Tells the focused control to cancel any mode (capture, menus).
  void SendCancelMode(TControl* Sender);

  // Whether a key is a shortcut of this form (and fires it). The default asks
  // ShortCutHandler, which the actions layer sets.
  virtual bool IsShortCut(const MSG& key);
  std::function<bool(const MSG& key)> ShortCutHandler;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TNotifyEvent OnDestroy;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void ShowingChanged() override;
  bool DialogKey(WORD Key, TShiftState Shift) override;
  virtual void DoClose(TCloseAction& Action);

 private:
  friend class TWinControl;
  friend class TControl;

  void SetFocusedControl(TWinControl* control);
  void ControlRemoving(TControl* control);
  void CloseModal();
  void ApplyPosition();
  void ApplyBorderStyle();
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;
  void FocusFirst();

  TBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TMainMenu* FMenu = nullptr;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FPositioned = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// Each dialog of the main window, from its command up to its first complete paint (the
// dialog and every visible control in it painted), next to an empty form of the same
// size shown modally by the same window in the same run. Both are closed by the
// window's close command. One line per dialog with both medians and their ratio; the
// last line is the worst ratio.
//
//   kp_dialog_bench
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QdUnits/image/QdImageView.h"
#include "app/common/KPLib.h"
#include "app/dialogs/About.h"
#include "app/dialogs/ConfigCustomRate.h"
#include "app/dialogs/ConfigShortcut.h"
#include "app/dialogs/Option.h"
#include "app/settings/Ini.h"
#include "app/window/Main.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 15;
// A dialog not painted and closed by then is taken as lost.
constexpr UINT kGiveUpMs = 20000;
// Posted to the thread after a paint: looks whether the watched window is painted now.
// Posted messages come before the next paint, so it runs between two paints.
constexpr UINT kLookAtPaint = WM_APP + 0x2D1;

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(what); }

// A 24-bit bottom-up BMP of a colour ramp.
std::vector<uint8_t> RampBmp(int width, int height) {
  const int row = (width * 3 + 3) & ~3;
  const uint32_t size = 54 + row * height;
  std::vector<uint8_t> bytes(size, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, 24);
  put32(34, row * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bytes[54 + y * row + x * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
    }
  return bytes;
}

// The run being watched: the window that is to be painted, found by Find once it exists.
struct TWatch {
  std::function<TForm*()> Find;
  TBenchClock::time_point Start;
  double Ms = -1;  // from the command to painted; -1 until then
  bool LookPosted = false;
  bool GaveUp = false;
  int Width = 0;
  int Height = 0;
};
TWatch* gWatch = nullptr;

BOOL CALLBACK FindUnpainted(HWND child, LPARAM unpainted) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(unpainted) = true;
    return FALSE;
  }
  return TRUE;
}

// Shown, and nothing of it or of its visible controls left to paint.
bool Painted(HWND window) {
  if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
  bool unpainted = false;
  EnumChildWindows(window, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

void AskToLook() {
  if (!gWatch || gWatch->Ms >= 0 || gWatch->LookPosted) return;
  gWatch->LookPosted = true;
  PostThreadMessageW(GetCurrentThreadId(), kLookAtPaint, 0, 0);
}

void LookAtPaint() {
  gWatch->LookPosted = false;
  if (gWatch->Ms >= 0) return;
  TForm* form = gWatch->Find();
  if (!form || !form->HandleAllocated() || !Painted(form->Handle())) return;
  gWatch->Ms = MsSince(gWatch->Start);
  gWatch->Width = form->Width();
  gWatch->Height = form->Height();
  PostMessageW(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Paints taken from the queue, by whichever loop runs (the dialog's own modal loop).
LRESULT CALLBACK GetMessageHook(int code, WPARAM removing, LPARAM data) {
  if (code == HC_ACTION && removing == PM_REMOVE && gWatch) {
    MSG& msg = *reinterpret_cast<MSG*>(data);
    if (msg.message == WM_PAINT) {
      AskToLook();
    } else if (!msg.hwnd && msg.message == kLookAtPaint) {
      msg.message = WM_NULL;
      LookAtPaint();
    }
  }
  return CallNextHookEx(nullptr, code, removing, data);
}

// Paints sent straight to a window (UpdateWindow).
LRESULT CALLBACK SentMessageHook(int code, WPARAM sent, LPARAM data) {
  if (code == HC_ACTION && gWatch && reinterpret_cast<const CWPRETSTRUCT*>(data)->message == WM_PAINT) AskToLook();
  return CallNextHookEx(nullptr, code, sent, data);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (!gWatch) return;
  gWatch->GaveUp = true;
  if (TForm* form = gWatch->Find(); form && form->HandleAllocated())
    PostMessageW(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Runs the command and serves messages until the window that Find gives has painted and
// closed again; milliseconds from the command to painted.
TWatch TimeOnce(const std::function<void()>& command, const std::function<TForm*()>& find) {
  TWatch watch;
  watch.Find = find;
  gWatch = &watch;
  const UINT_PTR timer = SetTimer(nullptr, 0, kGiveUpMs, GiveUp);
  watch.Start = TBenchClock::now();
  command();
  // A window that is not modal is still open here.
  while (find() && !watch.GaveUp) Application().HandleMessage();
  KillTimer(nullptr, timer);
  gWatch = nullptr;
  Application().ProcessMessages();
  if (watch.GaveUp || watch.Ms < 0) Fail("a window was never painted or never closed");
  return watch;
}

template <class T>
T* FindOwned(TComponent& owner) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (auto* found = dynamic_cast<T*>(owner.Components(i))) return found;
  return nullptr;
}

struct TDialog {
  const char* Name;
  const char16_t* Action;
  bool Modal;
  std::function<TForm*(TMainForm&)> Find;
};

// The form the dialogs are compared with: nothing on it.
class TEmptyForm : public TForm {
 public:
  using TForm::TForm;
};

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path dir = fs::path(temp) / ("kp-dialog-bench-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(dir / "exe" / "Image");
  // The window's folder is a stand-in with the button sheet, so start-up takes its
  // normal road; the settings and key files go there too.
  fs::copy_file(fs::path(KP_SOURCE_DIR) / "resources" / "Image" / "Kola24.png", dir / "exe" / "Image" / "Kola24.png",
                fs::copy_options::overwrite_existing);
  const fs::path image = dir / "ramp.bmp";
  {
    const std::vector<uint8_t> bmp = RampBmp(640, 480);
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                 static_cast<std::streamsize>(bmp.size()));
  }
  auto text = [](const fs::path& path) { return String(reinterpret_cast<const char16_t*>(path.wstring().c_str())); };
  SetSettingsFileName(text(dir / "KolaPeek2.ini"));
  // No box is expected; none may wait either.
  SetMessageBoxAnswerer([](const String&, TMsgDlgType, TMsgDlgButtons, const String&) { return mrOk; });

  HHOOK getHook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
  HHOOK sentHook = SetWindowsHookExW(WH_CALLWNDPROCRET, SentMessageHook, nullptr, GetCurrentThreadId());

  TMainFormParams params;
  params.CommandLine = std::vector<String>{text(image)};
  params.ExeDir = text(dir / "exe") + u"\\";
  params.KeyFileName = text(dir / "KolaPeek2Key.ini");
  TMainForm* window = Application().CreateForm<TMainForm>(params);
  window->SetBounds(50, 50, 800, 600);
  window->Show();
  // The zoom-rate dialog's command works on a shown image.
  const auto opening = TBenchClock::now();
  while (!window->ImageView201->Visible()) {
    Application().ProcessMessages();
    if (MsSince(opening) > kGiveUpMs) Fail("the image was never shown");
    Sleep(1);
  }
  Application().ProcessMessages();

  const TDialog dialogs[] = {
      {"option dialog", u"ActToolShowOption", false,
       [](TMainForm& w) -> TForm* { return FindOwned<TOptionForm>(w); }},
      {"zoom-rate dialog", u"ActImageSubFitToCustom", true,
       [](TMainForm& w) -> TForm* { return FindOwned<TConfigCustomRateForm>(w); }},
      {"shortcut-key dialog", u"ActToolShowShortcutKey", true,
       [](TMainForm& w) -> TForm* { return FindOwned<TConfigShortcutForm>(w); }},
      {"version dialog", u"ActHelpShowVersionInfo", true,
       [](TMainForm& w) -> TForm* { return FindOwned<TAboutForm>(w); }},
  };

  int status = 0;
  double worst = 0;
  try {
    for (const TDialog& dialog : dialogs) {
      auto showDialog = [&] { window->Action(dialog.Action).Execute(); };
      auto findDialog = [&] { return dialog.Find(*window); };
      // The first run warms up and gives the size of the empty form.
      const TWatch first = TimeOnce(showDialog, findDialog);
      // Shown the way the dialog is: modal and freed after, or not modal and freed on
      // closing.
      auto showEmpty = [&] {
        auto* empty = CreateComponent<TEmptyForm>(window);
        empty->SetBorderStyle(bsDialog);
        empty->SetPosition(poOwnerFormCenter);
        empty->SetBounds(0, 0, first.Width, first.Height);
        if (dialog.Modal) {
          empty->ShowModal();
          empty->Free();
        } else {
          empty->OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
          empty->Show();
        }
      };
      auto findEmpty = [&]() -> TForm* { return FindOwned<TEmptyForm>(*window); };
      TimeOnce(showEmpty, findEmpty);
      // Taken in turns, so that whatever slows the machine meanwhile slows both.
      std::vector<double> dialogTimes, emptyTimes;
      for (int run = 0; run < kRuns; ++run) {
        dialogTimes.push_back(TimeOnce(showDialog, findDialog).Ms);
        emptyTimes.push_back(TimeOnce(showEmpty, findEmpty).Ms);
      }
      const double dialogMs = Median(dialogTimes);
      const double emptyMs = Median(emptyTimes);
      const double ratio = dialogMs / emptyMs;
      worst = std::max(worst, ratio);
      std::printf("%-20s %4d x %-4d command to painted median %8.2f ms, slowest %8.2f ms; empty form %8.2f ms; ratio %.2f\n",
                  dialog.Name, first.Width, first.Height, dialogMs,
                  *std::max_element(dialogTimes.begin(), dialogTimes.end()), emptyMs, ratio);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "failed: %s\n", error.what());
    status = 1;
  }

  UnhookWindowsHookEx(sentHook);
  UnhookWindowsHookEx(getHook);
  window->Close();
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  window->Free();
  Application().ProcessMessages();
  SetSettingsFileName(String());
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (status != 0) return status;
  std::printf("worst dialog / empty form: %.2f\n", worst);
  return 0;
}

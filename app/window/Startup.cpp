#include "app/window/Startup.h"

#include <windows.h>
#include <objbase.h>

#include <exception>

#include "QdUnits/image/QdAni.h"
#include "QdUnits/image/QdCurIco.h"
#include "app/common/KPLib.h"
#include "platform/ui/Application.h"

int RunKolaPeek2(const std::function<void()>& createMainForm) {
  // The shell's factories and the taskbar list need COM on the GUI thread.
  struct ComScope {
    bool Initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ~ComScope() {
      if (Initialized) CoUninitialize();
    }
  } com;

  RegisterQdAni();
  RegisterQdCurIco();

  if (!CheckWindowsVersion(5, 1)) return 0;

  TApplication& application = Application();
  application.SetTitle(u"KolaPeek2");
  try {
    createMainForm();
    application.Run();
  } catch (...) {
    application.HandleException(std::current_exception());
  }
  // The main form's destruction saves the settings; it must happen while COM is up.
  application.Finalize();
  return 0;
}

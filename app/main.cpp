// KolaPeek2 entry point. The main window comes with the window layer; until then the
// program only tells so.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MessageBoxW(nullptr, L"KolaPeek2: the viewer window is not built yet.", L"KolaPeek2 [Information]",
              MB_OK | MB_ICONINFORMATION);
  return 0;
}

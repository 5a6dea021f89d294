// KolaPeek2 entry point.
#include <windows.h>

#include "app/Main.h"
#include "app/Startup.h"

// The lambda creates the main form; RunKolaPeek2's result becomes the exit code.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return RunKolaPeek2([] { Application().CreateForm<TMainForm>(); });
}

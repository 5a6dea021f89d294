// KolaPeek2 entry point.
#include <windows.h>

#include "app/window/Main.h"
#include "app/window/Startup.h"

// Makes the main form inside RunKolaPeek2's COM scope; its result is the exit code.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return RunKolaPeek2([] { Application().CreateForm<TMainForm>(); });
}

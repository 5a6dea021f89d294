// A stand-in external program for the window's tests. Started with KP_RECORDER_LOG naming
// a folder, it writes what follows its own name on its command line (UTF-16LE, no BOM)
// to "<process id>-<counter>.rec" there and ends. With KP_RECORDER_TITLE set as well it shows a
// window of that title instead, writes "<process id>.ready" once the window is up and
// a "<process id>-<n>.drop" for every WM_DROPFILES, and ends when the window is closed.
// Started without KP_RECORDER_LOG it does nothing.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::wstring EnvVar(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

std::wstring gLog;

// Written under a temporary name and then renamed, so a reader never sees half a file.
void WriteRecord(const std::wstring& name, const std::wstring& text) {
  const std::wstring path = gLog + L"\\" + name;
  const std::wstring temp = path + L".tmp";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ExitProcess(3);
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const BOOL ok = WriteFile(file, text.data(), size, &written, nullptr);
  CloseHandle(file);
  if (!ok || written != size || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) ExitProcess(3);
}

// The command line after the program's name and the blanks that follow it, as the
// system splits the name off.
std::wstring Arguments() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::wstring Id() { return std::to_wstring(GetCurrentProcessId()); }

int gDrops = 0;

LRESULT CALLBACK RecorderProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DROPFILES:
      // Only the arrival is written: a block posted from another process need not be
      // readable here.
      WriteRecord(Id() + L"-" + std::to_wstring(++gDrops) + L".drop", L"");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

int RunWindow(const std::wstring& title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KpRecorderWindow";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  if (!RegisterClassW(&wc)) return 2;
  HWND wnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200,
                             120, nullptr, nullptr, wc.hInstance, nullptr);
  if (!wnd) return 2;
  DragAcceptFiles(wnd, TRUE);
  WriteRecord(Id() + L".ready", L"");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  gLog = EnvVar(L"KP_RECORDER_LOG");
  if (gLog.empty()) return 1;
  const std::wstring title = EnvVar(L"KP_RECORDER_TITLE");
  if (!title.empty()) return RunWindow(title);
  // Process ids come round again; the counter keeps each record's name new.
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  WriteRecord(Id() + L"-" + std::to_wstring(now.QuadPart) + L".rec", Arguments());
  return 0;
}

#pragma once
// Runs a command line as a process of its own and gathers what it writes to its standard
// output (and its errors, where they are not sent elsewhere).
#include <windows.h>

#include <string>

// The process's exit code, ~0 when it could not be started. AErrors: where its standard
// errors go; null: into AOutput as well.
inline DWORD RunForOutput(std::wstring ACommandLine, std::string& AOutput, HANDLE AErrors = nullptr) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return ~DWORD{0};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = AErrors ? AErrors : writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, ACommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return ~DWORD{0};
  }
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) AOutput.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = ~DWORD{0};
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

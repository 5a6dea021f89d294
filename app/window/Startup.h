#pragma once
// The program's start-up and exit around the main form.
#include <functional>

// Initialises COM on this (the GUI) thread, registers the animated-cursor and cursor
// picture classes, passes the Windows-version gate (no window when it fails), names the
// application, calls createMainForm (which makes the main form through
// Application().CreateForm), runs the message loop and frees the forms. Returns the
// process exit code.
int RunKolaPeek2(const std::function<void()>& createMainForm);

# platform/: components and the align arithmetic (portable); application, message loop,
# controls, forms, hooks, timers, threads, hints and system queries (Windows).
list(APPEND KP_CORE_SOURCES
  platform/AlignLayout.cpp
  platform/Component.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/AlignLayoutTest.cpp
  tests/platform/ComponentTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/Application.cpp
  platform/Controls.cpp
  platform/CustomControl.cpp
  platform/Forms.cpp
  platform/Hints.cpp
  platform/Messages.cpp
  platform/Screen.cpp
  platform/SystemInfo.cpp
  platform/Thread.cpp
  platform/Timer.cpp
  platform/WinControl.cpp
  platform/WindowHook.cpp
  platform/RedrawLock.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/GuiTestEnvironment.cpp
  tests/platform/ControlsTest.cpp
  tests/platform/FormsTest.cpp
  tests/platform/WindowHookTest.cpp
  tests/platform/TimerThreadTest.cpp
  tests/platform/HintsTest.cpp
)
list(APPEND KP_WIN_TESTS
  tests/platform/SystemInfoTest.cpp
)

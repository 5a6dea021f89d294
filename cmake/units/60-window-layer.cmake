# platform/: components and the align arithmetic (portable); application, message loop,
# controls, forms, hooks, timers, threads, hints and system queries (Windows).
list(APPEND KP_CORE_SOURCES
  platform/ui/AlignLayout.cpp
  platform/ui/Component.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/ui/AlignLayoutTest.cpp
  tests/platform/ui/ComponentTest.cpp
)
list(APPEND KP_WIN_SOURCES
  platform/ui/Application.cpp
  platform/ui/Controls.cpp
  platform/ui/CustomControl.cpp
  platform/ui/Forms.cpp
  platform/ui/Hints.cpp
  platform/ui/Messages.cpp
  platform/ui/Screen.cpp
  platform/ui/SystemInfo.cpp
  platform/ui/Thread.cpp
  platform/ui/Timer.cpp
  platform/ui/WinControl.cpp
  platform/ui/WindowHook.cpp
  platform/ui/WindowCallQueue.cpp
  platform/ui/RedrawLock.cpp
)
list(APPEND KP_GUI_TESTS
  tests/platform/ui/GuiTestEnvironment.cpp
  tests/platform/ui/ControlsTest.cpp
  tests/platform/ui/FormsTest.cpp
  tests/platform/ui/WindowHookTest.cpp
  tests/platform/ui/TimerThreadTest.cpp
  tests/platform/ui/HintsTest.cpp
  tests/platform/ui/WindowCallQueueTest.cpp
)
list(APPEND KP_WIN_TESTS
  tests/platform/ui/SystemInfoTest.cpp
)

# QdUnits/controls/: auto-repeat up/down buttons and the spin edit; the arrow and button
# placement and the value text are portable.
list(APPEND KP_CORE_SOURCES
  QdUnits/controls/QdSpinValue.cpp
  QdUnits/controls/QdUpDownLayout.cpp
)
list(APPEND KP_CORE_TESTS
  tests/controls/QdSpinValueTest.cpp
  tests/controls/QdUpDownLayoutTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/controls/QdAlphaUpDownButton.cpp
  QdUnits/controls/QdSpinEdit.cpp
  QdUnits/controls/QdTimerButtonBase.cpp
  QdUnits/controls/QdUpDownButton.cpp
)
list(APPEND KP_GUI_TESTS
  tests/controls/QdSpinEditTest.cpp
  tests/controls/QdUpDownButtonTest.cpp
)

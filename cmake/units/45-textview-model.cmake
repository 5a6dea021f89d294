# The text view's window-free model: regular expressions, decoding, line layout, geometry,
# search, selection and links (portable)
list(APPEND KP_CORE_SOURCES
  platform/base/RegExpr.cpp
  QdUnits/views/QdTextSource.cpp
  QdUnits/views/QdTextLayout.cpp
  QdUnits/views/QdTextViewGeometry.cpp
  QdUnits/views/QdTextViewModel.cpp
)
list(APPEND KP_CORE_TESTS
  tests/platform/base/RegExprTest.cpp
  tests/views/TextLoadTest.cpp
  tests/views/QdTextViewModelTest.cpp
)

# QdUnits/image/: the cursor, icon and animated-cursor file layouts (portable); icons, file items' icons,
# the bitmap operations and the cursor/icon and animated-cursor picture classes (Windows).
list(APPEND KP_CORE_SOURCES
  QdUnits/image/QdCurIcoParser.cpp
  QdUnits/image/QdAniParser.cpp
)
list(APPEND KP_CORE_TESTS
  tests/image/CurIcoParseTest.cpp
  tests/image/AniParseTest.cpp
)
list(APPEND KP_WIN_SOURCES
  QdUnits/image/QdIconList.cpp
  QdUnits/image/QdBitmapOps.cpp
  QdUnits/image/QdCurIco.cpp
  QdUnits/image/QdAni.cpp
  QdUnits/image/QdItemIcon.cpp
)
list(APPEND KP_GUI_TESTS
  tests/image/QdBitmapOpsTest.cpp
  tests/image/QdCurIcoTest.cpp
  tests/image/QdAniTest.cpp
)

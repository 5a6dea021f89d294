# The main window (app/window/Main) and the texts it shows about the current file.
list(APPEND KP_CORE_SOURCES
  app/formats/ImageSteps.cpp
  app/formats/MainInfoText.cpp
)
list(APPEND KP_CORE_TESTS
  tests/app/formats/ImageStepsTest.cpp
  tests/app/formats/MainInfoTextTest.cpp
)
if(KP_WINDOWS)
  list(APPEND KP_APP_SOURCES
    app/window/Main.cpp
    app/window/MainDialogs.cpp
    app/window/MainEdit.cpp
    app/window/MainExternal.cpp
    app/window/MainImage.cpp
    app/window/MainList.cpp
    app/window/MainPeers.cpp
    app/window/MainSupport.cpp
    app/window/MainTabs.cpp
  )
  list(APPEND KP_APP_TESTS
    tests/app/window/MainFormTest.cpp
    tests/app/window/MainEditTest.cpp
    tests/app/window/MainExternalTest.cpp
    tests/app/window/MainImageTest.cpp
    tests/app/window/MainListTest.cpp
    tests/app/window/MainOpenTest.cpp
    tests/app/window/MainPeersTest.cpp
    tests/app/window/MainTabsTest.cpp
    tests/platform/ui/GuiTestEnvironment.cpp
    # Picture files made by the encoders, for the window's image tests.
    tests/image/PictureFixtures.cpp
    tests/platform/pictures/CodecFixtures.cpp
  )
endif()

if(KP_WINDOWS)
  # The button sheet the window loads from "Image\" beside its executable; the program
  # and its window tests are built into app/. Added once the app targets exist.
  function(kp_copy_button_sheet)
    set(sheet ${CMAKE_BINARY_DIR}/app/Image/Kola24.png)
    add_custom_command(OUTPUT ${sheet}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/resources/Image/Kola24.png ${sheet}
      DEPENDS ${CMAKE_SOURCE_DIR}/resources/Image/Kola24.png)
    add_custom_target(kp_button_sheet ALL DEPENDS ${sheet})
    foreach(target KolaPeek2 kp_app_tests)
      if(TARGET ${target})
        add_dependencies(${target} kp_button_sheet)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kp_copy_button_sheet)
endif()

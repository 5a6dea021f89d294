# Static MinGW builds of libpng, giflib, libjpeg-turbo and OpenJPEG made by
# scripts/build-deps.sh; kp_win links ${KP_WIN_DEP_LIBS}.
if(KP_WINDOWS)
  function(kp_dep_library name file)
    if(NOT EXISTS ${KP_DEPS}/lib/${file})
      message(FATAL_ERROR "${KP_DEPS}/lib/${file} is missing: run scripts/build-deps.sh")
    endif()
    add_library(kp::${name} STATIC IMPORTED)
    set_target_properties(kp::${name} PROPERTIES
      IMPORTED_LOCATION ${KP_DEPS}/lib/${file}
      INTERFACE_INCLUDE_DIRECTORIES ${KP_DEPS}/include)
  endfunction()

  kp_dep_library(png libpng16.a)
  kp_dep_library(gif libgif.a)
  kp_dep_library(jpeg libjpeg.a)
  kp_dep_library(openjp2 libopenjp2.a)
  # ZLIB::ZLIB is found after the fragments; the name resolves at generate time.
  set_property(TARGET kp::png PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  set_property(TARGET kp::openjp2 PROPERTY INTERFACE_COMPILE_DEFINITIONS OPJ_STATIC)

  list(APPEND KP_WIN_DEP_LIBS kp::png kp::gif kp::jpeg kp::openjp2)
  list(APPEND KP_WIN_TESTS tests/platform/pictures/DepsTest.cpp)
endif()

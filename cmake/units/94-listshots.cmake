# The list panel drawn in icon and thumbnail mode on a few pictures, one of them broken:
# each row done, and a picture of the panel saved for a person to look at.
if(KP_WINDOWS)
  list(APPEND KP_APP_TESTS
    tests/app/window/ListShotsTest.cpp
  )
endif()

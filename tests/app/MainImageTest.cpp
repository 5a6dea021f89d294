/*
 * Declares a test suite that reuses the main form fixture without changes.
 */
#include "tests/app/MainFormFixture.h"

class MainImageTest : public MainFormTest {};

/*
 * MainEditTest reuses the main-window fixture unchanged and declares no tests.
 */
#include "tests/app/MainFormFixture.h"

class MainEditTest : public MainFormTest {};

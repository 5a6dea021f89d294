#include "tests/app/MainFormFixture.h"

#pragma once
// Dates and times as the class library keeps them: days since 1899-12-30 00:00, the time
// of day as the fraction.
using TDateTime = double;

// The current local date and time, to the millisecond.
TDateTime Now();

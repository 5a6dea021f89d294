/*
 * Reads the system clock once, so the whole seconds (broken into local fields by the platform's
 * reentrant localtime) and the milliseconds describe one instant, then turns the fields into a day
 * count plus day fraction.
 */
#include "platform/base/DateTime.h"

#include <chrono>
#include <ctime>

TDateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  // Days from 1899-12-30 to the local date (days_from_civil, proleptic Gregorian).
  const int y = local.tm_year + 1900 - (local.tm_mon < 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int m = local.tm_mon + 1;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + local.tm_mday - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days1970 = static_cast<long>(era) * 146097 + doe - 719468;
  const double dayFraction =
      ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + static_cast<double>(ms) / 1000.0) / 86400.0;
  // For 1970-01-01 at 12:00 local time, days1970 is 0 and the result is 25569.5.
  return static_cast<double>(days1970 + 25569) + dayFraction;
}

// The classic date-time value: days since 30 December 1899 (day 0) in the
// integer part, the time of day as a fraction of 24 hours; dates before day
// 0 are negative with the fraction still counting forward from midnight.
#pragma once

#include <cmath>
#include <cstdint>

namespace QEL_platform {

using TDateTime = double;

inline bool IsLeapYear(int32_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// Days of the month, 0 for a month outside 1..12.
inline int32_t DaysInMonth(int32_t Year, int32_t Month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return kDays[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

// The date (proleptic Gregorian calendar, years 1..9999) as a day count;
// false for an invalid date.
[[nodiscard]] inline bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  // Days from the civil date, counted from 1 March of year 0.
  int64_t y = Year - (Month <= 2 ? 1 : 0);
  int64_t era = y / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (Month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + Day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days_from_0000_03_01 = era * 146097 + doe;
  // 1899-12-30 is day 693899 of that count.
  Date = static_cast<double>(days_from_0000_03_01 - 693899);
  return true;
}

// The time of day as a fraction of a day; false outside 0:00:00.000 to
// 23:59:59.999.
[[nodiscard]] inline bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Time) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
  Time = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
  return true;
}

}  // namespace QEL_platform

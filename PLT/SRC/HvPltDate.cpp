/*
 * Builds calendar days, mapping years 0 to 99 onto 1900 to 1999, and decides validity once at
 * construction. The month length comes from a fixed table plus the leap day in February.
 */
#include "HvPltDate.h"

HvPltDate::HvPltDate() : day(0), month(0), year(0), valid(false) {}

HvPltDate::HvPltDate(int d, int m, int y) : day(d), month(m), year(y < 100 && y >= 0 ? y + 1900 : y), valid(false)
{
  valid = year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

bool HvPltDate::IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int HvPltDate::DaysInMonth(int m, int y)
{
  static const int k_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12)
    return 0;
  return k_days[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
}

bool HvPltDate::operator==(const HvPltDate& other) const
{
  // Two invalid dates compare equal whatever their stored fields.
  return valid == other.valid && (!valid || (day == other.day && month == other.month && year == other.year));
}

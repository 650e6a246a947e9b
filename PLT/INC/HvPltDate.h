#ifndef HvPltDate_h
#define HvPltDate_h

#include <cstdint>

// A day of the Gregorian calendar. A year below 100 counts from 1900. A date that does not
// exist (month 13, 30 February, day 0) is not valid.
class HvPltDate
{
public:
  HvPltDate();
  HvPltDate(int day, int month, int year);
  virtual ~HvPltDate() = default;

  bool IsValid() const { return valid; }
  int Day() const { return day; }
  int Month() const { return month; }
  int Year() const { return year; }

  static bool IsLeapYear(int year);
  static int DaysInMonth(int month, int year);

  bool operator==(const HvPltDate& other) const;
  bool operator!=(const HvPltDate& other) const { return !(*this == other); }

private:
  int day;
  int month;
  int year;
  bool valid;
};

#endif

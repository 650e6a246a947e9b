#ifndef HvPltTime_h
#define HvPltTime_h

#include <cstdint>
#include <ctime>
#include <string>

#include "HvPltDate.h"

// A date and time as whole seconds since 1901-01-01 00:00:00 UTC, kept in 64 bits. The
// value 0 (that very second) is the invalid time, as is anything before it. Broken-down
// fields and texts use the process-wide zone (HvPltZone). A plain value (no virtual
// destructor): the data model holds one in every record and profile.
class HvPltTime
{
public:
  static constexpr std::int64_t k_unixEpoch = 2177452800; // 1970-01-01 in this clock

  HvPltTime() : seconds(0) {}
  explicit HvPltTime(std::int64_t secondsSince1901) : seconds(secondsSince1901 > 0 ? secondsSince1901 : 0) {}
  // A date at a time of day in the process-wide zone; hours, minutes and seconds are added
  // as seconds without range limits. An invalid date gives the invalid time.
  HvPltTime(const HvPltDate& date, std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0);

  static HvPltTime Now();
  static HvPltTime FromUnix(std::int64_t unixSeconds) { return HvPltTime(unixSeconds + k_unixEpoch); }

  bool IsValid() const { return seconds > 0; }
  std::int64_t Seconds() const { return seconds; }
  std::int64_t UnixSeconds() const { return seconds - k_unixEpoch; }

  // Broken down in the process-wide zone; false for the invalid time.
  bool BreakDown(std::tm& out) const;
  HvPltDate Date() const;
  // strftime of the broken-down time; an invalid time gives the empty text.
  std::string Format(const std::string& pattern) const;

  HvPltTime& operator+=(std::int64_t s)
  {
    *this = HvPltTime(seconds + s);
    return *this;
  }
  HvPltTime& operator-=(std::int64_t s)
  {
    *this = HvPltTime(seconds - s);
    return *this;
  }
  friend HvPltTime operator+(HvPltTime t, std::int64_t s) { return t += s; }
  friend HvPltTime operator-(HvPltTime t, std::int64_t s) { return t -= s; }

  bool operator==(const HvPltTime& o) const { return seconds == o.seconds; }
  bool operator!=(const HvPltTime& o) const { return seconds != o.seconds; }
  bool operator<(const HvPltTime& o) const { return seconds < o.seconds; }
  bool operator<=(const HvPltTime& o) const { return seconds <= o.seconds; }
  bool operator>(const HvPltTime& o) const { return seconds > o.seconds; }
  bool operator>=(const HvPltTime& o) const { return seconds >= o.seconds; }

private:
  std::int64_t seconds;
};

#endif

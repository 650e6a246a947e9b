#include "HvPltZone.h"

#include <climits>

namespace
{
HvPltZone::Kind g_local = HvPltZone::e_system;
}

void HvPltZone::SetLocal(Kind kind) { g_local = kind; }

HvPltZone::Kind HvPltZone::Local() { return g_local; }

std::int64_t HvPltZone::DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
  // Shift the year to start in March so the leap day is the last day of a year.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void HvPltZone::CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

bool HvPltZone::BreakDown(std::int64_t unixSeconds, std::tm& out)
{
  if (g_local == e_utc)
    return BreakDownUtc(unixSeconds, out);
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  return localtime_r(&t, &out) != nullptr;
}

bool HvPltZone::BreakDownUtc(std::int64_t unixSeconds, std::tm& out)
{
  // By the calendar alone: the C library's gmtime counts the leap seconds of a zone that has
  // them (TZ=right/UTC), which the clock's seconds do not hold.
  constexpr std::int64_t k_day = 86400;
  std::int64_t days = unixSeconds / k_day;
  std::int64_t second = unixSeconds % k_day;
  // Before 1970 the remainder is negative: the day before, counted from its midnight.
  if (second < 0)
  {
    second += k_day;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, year, month, day);
  if (year - 1900 < INT_MIN || year - 1900 > INT_MAX)
    return false;
  out = std::tm{};
  out.tm_year = static_cast<int>(year - 1900);
  out.tm_mon = static_cast<int>(month) - 1;
  out.tm_mday = static_cast<int>(day);
  out.tm_hour = static_cast<int>(second / 3600);
  out.tm_min = static_cast<int>(second / 60 % 60);
  out.tm_sec = static_cast<int>(second % 60);
  // 1970-01-01 was a Thursday.
  out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);
  out.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
  out.tm_isdst = 0;
  out.tm_gmtoff = 0;
  out.tm_zone = "UTC";
  return true;
}

std::int64_t HvPltZone::Compose(int year, int month, int day, std::int64_t hour, std::int64_t minute,
                                std::int64_t second)
{
  const std::int64_t utc = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                           hour * 3600 + minute * 60 + second;
  if (g_local == e_utc)
    return utc;
  // The system zone: find its offset at that instant (twice, to settle across a change of
  // daylight saving time).
  std::int64_t guess = utc;
  for (int pass = 0; pass < 2; ++pass)
  {
    std::tm local{};
    const std::time_t t = static_cast<std::time_t>(guess);
    if (localtime_r(&t, &local) == nullptr)
      return utc;
    guess = utc - local.tm_gmtoff;
  }
  return guess;
}

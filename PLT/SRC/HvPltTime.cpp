/*
 * Converts between dates and the 1901-based second count through HvPltZone, which works in Unix
 * seconds. Every result passes the clamping constructor, so any instant before 1901 yields the
 * invalid time.
 */
#include "HvPltTime.h"

#include <vector>

#include "HvPltZone.h"

HvPltTime::HvPltTime(const HvPltDate& date, std::int64_t hour, std::int64_t minute, std::int64_t second) : seconds(0)
{
  if (!date.IsValid())
    return;
  // Compose gives Unix seconds for the process-wide zone; FromUnix then adds k_unixEpoch, so Unix
  // 0 becomes 2177452800.
  const std::int64_t unix = HvPltZone::Compose(date.Year(), date.Month(), date.Day(), hour, minute, second);
  *this = FromUnix(unix);
}

HvPltTime HvPltTime::Now() { return FromUnix(static_cast<std::int64_t>(std::time(nullptr))); }

bool HvPltTime::BreakDown(std::tm& out) const
{
  if (!IsValid())
    return false;
  return HvPltZone::BreakDown(UnixSeconds(), out);
}

HvPltDate HvPltTime::Date() const
{
  std::tm tm{};
  if (!BreakDown(tm))
    return HvPltDate();
  return HvPltDate(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

std::string HvPltTime::Format(const std::string& pattern) const
{
  std::tm tm{};
  if (!BreakDown(tm) || pattern.empty())
    return std::string();
  // strftime gives 0 both for "no room" and for an empty result: grow up to a sane bound.
  std::vector<char> buffer(256);
  for (;;)
  {
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
    // Sizes run 256, 1024, 4096, 16384, 65536; a truly empty result stops only at that bound and
    // returns empty.
    if (n > 0 || buffer.size() >= 65536)
      return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 4);
  }
}

#ifndef HvPltZone_h
#define HvPltZone_h

#include <cstdint>
#include <ctime>

// The process-wide local zone of the date and time classes: the operating system's local
// zone until start-up switches it to UTC. The environment (TZ) is never touched, so the
// operating system's own local time stays available to those who ask for it directly.
class HvPltZone
{
public:
  enum Kind : int
  {
    e_system = 0,
    e_utc = 1
  };

  static void SetLocal(Kind kind);
  static Kind Local();

  // Seconds since 1970-01-01 UTC broken down in the process-wide zone; false when the
  // value cannot be broken down.
  static bool BreakDown(std::int64_t unixSeconds, std::tm& out);
  // The same in UTC, whatever the environment's zone (TZ) says.
  static bool BreakDownUtc(std::int64_t unixSeconds, std::tm& out);
  // The inverse: fields of a broken-down time in the process-wide zone to seconds since
  // 1970-01-01 UTC. Fields beyond their usual range carry over (seconds added as seconds).
  static std::int64_t Compose(int year, int month, int day, std::int64_t hour, std::int64_t minute,
                              std::int64_t second);

  // Days from 1970-01-01 to a day of the proleptic Gregorian calendar, and back.
  static std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
  static void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);
};

#endif

#ifndef HvDfaProfileIndex_h
#define HvDfaProfileIndex_h

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "HvDatProfile.h"

// Finds the first profile of a date and time in a reader's list of profiles without a walk
// through the list. The list only grows at its end and its profiles keep their dates and times.
// While they stand in increasing order of date and time (a time series read in order), the index
// finds a date and time by halves in the list itself, looking first next to the profile found
// last; the first profile out of order turns it into a hash index of all the profiles.
class HvDfaProfileIndex
{
public:
  void Clear();
  static constexpr std::size_t k_none = static_cast<std::size_t>(-1);

  // The profile of profiles with that date and time (by its second count); null when none.
  HvDatProfile* Find(const std::vector<HvDatProfile*>& profiles, std::int64_t seconds)
  {
    const std::size_t found = FindIndex(profiles, seconds);
    return found != k_none ? profiles[found] : nullptr;
  }
  // The same profile's place in profiles; k_none when none.
  std::size_t FindIndex(const std::vector<HvDatProfile*>& profiles, std::int64_t seconds);
  // Takes in the profile just appended to profiles, whose date and time none of the others has.
  void Added(const std::vector<HvDatProfile*>& profiles);

private:
  bool ordered = true;
  std::size_t count = 0;                                // while ordered: the profiles taken in
  std::size_t cursor = 0;                               // while ordered: the place found last
  std::unordered_map<std::int64_t, std::size_t> byTime; // once out of order: the places
};

#endif

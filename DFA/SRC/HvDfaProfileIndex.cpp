#include "HvDfaProfileIndex.h"

#include <algorithm>

namespace
{
std::int64_t SecondsOf(const HvDatProfile* profile) { return profile->GetDateTime().Seconds(); }
} // namespace

void HvDfaProfileIndex::Clear()
{
  ordered = true;
  count = 0;
  cursor = 0;
  byTime.clear();
}

std::size_t HvDfaProfileIndex::FindIndex(const std::vector<HvDatProfile*>& profiles, std::int64_t seconds)
{
  if (!ordered)
  {
    const auto found = byTime.find(seconds);
    return found != byTime.end() ? found->second : k_none;
  }
  // Later than every profile: a new one.
  if (count == 0 || seconds > SecondsOf(profiles[count - 1]))
    return k_none;
  // Consecutive lines of a time series ask for the same date and time or for the next one.
  if (SecondsOf(profiles[cursor]) == seconds)
    return cursor;
  if (cursor + 1 < count && SecondsOf(profiles[cursor + 1]) == seconds)
    return ++cursor;
  const auto end = profiles.begin() + static_cast<std::ptrdiff_t>(count);
  const auto place =
      std::lower_bound(profiles.begin(), end, seconds,
                       [](const HvDatProfile* profile, std::int64_t wanted) { return SecondsOf(profile) < wanted; });
  if (place == end || SecondsOf(*place) != seconds)
    return k_none;
  cursor = static_cast<std::size_t>(place - profiles.begin());
  return cursor;
}

void HvDfaProfileIndex::Added(const std::vector<HvDatProfile*>& profiles)
{
  const std::int64_t seconds = SecondsOf(profiles.back());
  if (ordered)
  {
    if (count == 0 || seconds > SecondsOf(profiles[count - 1]))
    {
      count = profiles.size();
      cursor = count - 1;
      return;
    }
    // Out of order: from now on every profile goes by hash.
    ordered = false;
    byTime.reserve(profiles.size());
    for (std::size_t k = 0; k < count; ++k)
      byTime.emplace(SecondsOf(profiles[k]), k);
    count = 0;
    cursor = 0;
  }
  // The first profile of a date and time stays the one found.
  byTime.emplace(seconds, profiles.size() - 1);
}

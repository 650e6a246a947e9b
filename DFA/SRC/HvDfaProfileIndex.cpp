#include "HvDfaProfileIndex.h"

#include <algorithm>

void HvDfaProfileIndex::Clear()
{
  ordered = true;
  times.clear();
  cursor = 0;
  byTime.clear();
}

HvDatProfile* HvDfaProfileIndex::Find(const std::vector<HvDatProfile*>& profiles, std::int64_t seconds)
{
  if (!ordered)
  {
    const auto found = byTime.find(seconds);
    return found != byTime.end() ? found->second : nullptr;
  }
  // Later than every profile: a new one.
  if (times.empty() || seconds > times.back())
    return nullptr;
  // Consecutive lines of a time series ask for the same date and time or for the next one.
  if (times[cursor] == seconds)
    return profiles[cursor];
  if (cursor + 1 < times.size() && times[cursor + 1] == seconds)
    return profiles[++cursor];
  const auto place = std::lower_bound(times.begin(), times.end(), seconds);
  if (place == times.end() || *place != seconds)
    return nullptr;
  cursor = static_cast<std::size_t>(place - times.begin());
  return profiles[cursor];
}

void HvDfaProfileIndex::Added(const std::vector<HvDatProfile*>& profiles)
{
  HvDatProfile* const added = profiles.back();
  const std::int64_t seconds = added->GetDateTime().Seconds();
  if (ordered)
  {
    if (times.empty() || seconds > times.back())
    {
      times.push_back(seconds);
      cursor = times.size() - 1;
      return;
    }
    // Out of order: from now on every profile goes by hash.
    ordered = false;
    byTime.reserve(profiles.size());
    for (std::size_t k = 0; k < times.size(); ++k)
      byTime.emplace(times[k], profiles[k]);
    std::vector<std::int64_t>().swap(times);
  }
  // The first profile of a date and time stays the one found.
  byTime.emplace(seconds, added);
}

/*
 * Builds the collection's profiles and keeps an index that finds one by date and time; Add appends
 * and tells the index, Take hands the list over and clears the index, Reset clears all shared
 * state.
 */
#include "HvDfaProfileCollection.h"

#include <memory>

#include "HvStcTools.h"

void HvDfaProfileCollection::Reset()
{
  techFileData = HvDatTechFileData();
  profiles.clear();
  index.Clear();
  flagCheck.Clear();
}

void HvDfaProfileCollection::Take(std::vector<HvDatProfile*>& list)
{
  list.clear();
  list.swap(profiles);
  // The index held positions in the handed-over list, so it restarts empty.
  index.Clear();
}

HvDatProfile* HvDfaProfileCollection::Add(const HvPltTime& dateTime, char quality, const HvDatPosition& position)
{
  auto created = std::make_unique<HvDatProfile>();
  created->SetDateTime(dateTime);
  created->SetDateTimeQuality(quality);
  created->SetPosition(position);
  // Owned here until the list holds it: a list that cannot grow leaks nothing.
  profiles.push_back(created.get());
  HvDatProfile* const profile = created.release();
  // Called after the push because the index reads the new profile as the list's last.
  index.Added(profiles);
  return profile;
}

std::string HvDfaProfileCollection::CountText(std::uint64_t count)
{
  return HvStcTools_ToString(static_cast<double>(count), "%.0f");
}

std::string HvDfaProfileCollection::DateTimeText(const HvPltTime& dateTime)
{
  return dateTime.IsValid() ? HvStcTools_ToString(dateTime, "%Y-%m-%dT%H:%M:%SZ") : std::string("undated");
}

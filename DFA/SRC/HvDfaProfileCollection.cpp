#include "HvDfaProfileCollection.h"

#include <memory>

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
  index.Added(profiles);
  return profile;
}

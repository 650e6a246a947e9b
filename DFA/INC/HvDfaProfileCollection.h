#ifndef HvDfaProfileCollection_h
#define HvDfaProfileCollection_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HvDatPhysicalParameterList.h"
#include "HvDatPosition.h"
#include "HvDatProfile.h"
#include "HvDatTechFileData.h"
#include "HvDfaProfileIndex.h"
#include "HvDfaQualityFlagCheck.h"
#include "HvPltTime.h"

// What a reader collects from one file: one profile per date and time, in the order the file first
// gives them, with the file's technical data, its parameters and the watch over its quality flags.
// The collection allocates the profiles and never deletes them: whoever takes them owns them.
class HvDfaProfileCollection
{
public:
  // A new read: the technical data, the profiles and the flags already warned about of the last
  // one are dropped, its profiles left to whoever took them. The parameters stay: a layout check
  // registers them before the read.
  void Reset();

  // The place in Profiles() of the profile of that date and time; HvDfaProfileIndex::k_none when
  // there is none.
  std::size_t FindIndex(const HvPltTime& dateTime) { return index.FindIndex(profiles, dateTime.Seconds()); }
  // The profile of that date and time; when there is none, a new one with that date-time quality
  // and the position that makePosition() gives, appended (added then true). An existing profile
  // keeps the position and quality of the line that created it.
  template <class MakePosition>
  HvDatProfile* FindOrAdd(const HvPltTime& dateTime, char quality, MakePosition&& makePosition, bool& added)
  {
    added = false;
    if (HvDatProfile* found = index.Find(profiles, dateTime.Seconds()))
      return found;
    added = true;
    return Add(dateTime, quality, makePosition());
  }

  const std::vector<HvDatProfile*>& Profiles() const { return profiles; }
  // A profile's date and time as the readers' warnings name it: "2006-06-01T00:00:00Z", or
  // "undated".
  static std::string DateTimeText(const HvPltTime& dateTime);
  // A count as the readers' and the writer's warnings give it, in full: "1048576".
  static std::string CountText(std::uint64_t count);
  // The profiles handed over without a copy of the list: the collection holds none after it.
  void Take(std::vector<HvDatProfile*>& list);

  HvDatTechFileData techFileData;
  HvDatPhysicalParameterList physicalParameters;
  HvDfaQualityFlagCheck flagCheck;

private:
  HvDatProfile* Add(const HvPltTime& dateTime, char quality, const HvDatPosition& position);

  std::vector<HvDatProfile*> profiles;
  // The profile of each date and time, so that a line finds its profile without a walk through
  // the list.
  HvDfaProfileIndex index;
};

#endif

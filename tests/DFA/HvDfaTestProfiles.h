/*
 * Builds profiles with leveled records for the DFA tests and keeps them alive for as long as this
 * object lives. Add makes a profile with a date, a quality and an optional position. AddRecord
 * attaches a record of measures to a profile, and AddAtDepths combines the two into a depth
 * series. List returns the profiles in the order they were made. Profiles and records sit in
 * unique_ptr vectors, so their addresses stay fixed while the vectors grow, and this object must
 * outlive any use of the list.
 */
#ifndef HvDfaTestProfiles_h
#define HvDfaTestProfiles_h

#include <memory>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatLatitude.h"
#include "HvDatLeveledRecord.h"
#include "HvDatLongitude.h"
#include "HvDatPosition.h"
#include "HvDatProfile.h"
#include "HvPltDate.h"
#include "HvPltTime.h"

namespace HvDfaTest
{
// One measure for AddRecord: a parameter code, its value and a one-character quality flag, handed
// to HvDatMeasure as given.
struct Measure
{
  const char* code;
  double value;
  char quality;
};

// Profiles and the records they point to, owned here (a profile does not own its records).
class Profiles
{
public:
  HvDatProfile& Add(const HvPltTime& dateTime = HvPltTime(), char dateQuality = HvDat_k_undefinedChar,
                    double latitude = HvDat_k_undefinedDouble, double longitude = HvDat_k_undefinedDouble,
                    char positionQuality = HvDat_k_undefinedChar)
  {
    // Each profile is allocated separately, so the reference returned and the pointer kept in
    // pointers stay valid when the vector reallocates.
    profiles.push_back(std::make_unique<HvDatProfile>());
    HvDatProfile& profile = *profiles.back();
    profile.SetDateTime(dateTime);
    profile.SetDateTimeQuality(dateQuality);
    HvDatPosition position;
    // A coordinate equal to HvDat_k_undefinedDouble is not set at all, so a profile made with the
    // defaults has no latitude or longitude; the position quality is set in either case.
    if (latitude != HvDat_k_undefinedDouble)
      position.SetLatitude(HvDatLatitude(latitude));
    if (longitude != HvDat_k_undefinedDouble)
      position.SetLongitude(HvDatLongitude(longitude));
    position.SetQuality(positionQuality);
    profile.SetPosition(position);
    pointers.push_back(&profile);
    return profile;
  }

  void AddRecord(HvDatProfile& profile, int level, const std::vector<Measure>& measures)
  {
    records.push_back(std::make_unique<HvDatLeveledRecord>());
    records.back()->SetLevel(level);
    for (const Measure& m : measures)
      records.back()->AddMeasure(HvDatMeasure(m.code, m.value, m.quality));
    // The record stays in records; the profile only gets its raw pointer.
    profile.AddRecord(records.back().get());
  }

  // One record per depth, levels from firstLevel on, TEMP = depth / 10 with quality "1".
  HvDatProfile& AddAtDepths(const std::vector<double>& depths, int firstLevel = 1, char depthQuality = '1')
  {
    // All profiles made here share the date 1 February 2009 (day, month, year). For example,
    // depths {10, 20} with firstLevel 1 give level 1 with TEMP 1 and level 2 with TEMP 2.
    HvDatProfile& profile = Add(HvPltTime(HvPltDate(1, 2, 2009)));
    for (size_t k = 0; k < depths.size(); ++k)
      AddRecord(profile, firstLevel + static_cast<int>(k),
                {{"DEPH", depths[k], depthQuality}, {"TEMP", depths[k] / 10, '1'}});
    return profile;
  }

  // The same profiles as those held in profiles, in the order Add made them.
  const std::vector<HvDatProfile*>& List() const { return pointers; }

private:
  std::vector<std::unique_ptr<HvDatProfile>> profiles;
  std::vector<std::unique_ptr<HvDatLeveledRecord>> records;
  std::vector<HvDatProfile*> pointers;
};

} // namespace HvDfaTest

#endif

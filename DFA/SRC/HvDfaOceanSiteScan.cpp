#include "HvDfaOceanSiteScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "HvDatCode.h"
#include "HvDatGF3Codes.h"
#include "HvDatLeveledRecord.h"

namespace
{
// The record's measure of that code, null when it has none.
const HvDatMeasure* FindMeasure(const HvDatRecord& record, const HvDatCode& code)
{
  const int k = record.GetMeasureIndex(code);
  return k < 0 ? nullptr : &record.Measures()[static_cast<size_t>(k)];
}

// The codes looked for in every record.
const HvDatCode& DepthCode()
{
  static const HvDatCode code(HvDat_k_GF3Depth);
  return code;
}
const HvDatCode& PressureCode()
{
  static const HvDatCode code(HvDat_k_GF3Pressure);
  return code;
}

// A coordinate variable is monotonic: the depths in increasing order, each with the quality of
// its first occurrence.
void SortDepthAxis(std::vector<double>& depths, std::vector<char>& qualities)
{
  std::vector<std::pair<double, char>> axis;
  axis.reserve(depths.size());
  for (size_t k = 0; k < depths.size(); ++k)
    axis.emplace_back(depths[k], qualities[k]);
  // Distinct depths, none of them not a number (a record without a depth gives none): the order is
  // the depths' own.
  std::sort(axis.begin(), axis.end(),
            [](const std::pair<double, char>& a, const std::pair<double, char>& b) { return a.first < b.first; });
  for (size_t k = 0; k < axis.size(); ++k)
  {
    depths[k] = axis[k].first;
    qualities[k] = axis[k].second;
  }
}

// The codes known so far, by code number; their codes held, so that no number changes hands.
class KnownCodes
{
public:
  bool Has(const HvDatCode& code) const
  {
    const size_t number = static_cast<size_t>(code.Number());
    return number < known.size() && known[number];
  }
  void Add(const HvDatCode& code)
  {
    const size_t number = static_cast<size_t>(code.Number());
    if (number >= known.size())
      known.resize(number + 1, false);
    known[number] = true;
    held.push_back(code);
  }

private:
  std::vector<HvDatCode> held;
  std::vector<bool> known;
};
} // namespace

void HvDfaOceanSiteScan::Range::Take(double value)
{
  if (value == HvDat_k_undefinedDouble)
    return;
  if (min == HvDat_k_undefinedDouble || min > value)
    min = value;
  if (max == HvDat_k_undefinedDouble || max < value)
    max = value;
}

std::size_t HvDfaOceanSiteScan::DepthHash::operator()(double depth) const
{
  if (depth == 0.0)
    return 0;             // no-mutate: any one value serves both zeros
  std::uint64_t bits = 0; // no-mutate: every bit set again by the copy
  std::memcpy(&bits, &depth, sizeof bits);
  // A 64-bit finaliser: every bit of the value reaches the low bits the table uses.
  bits ^= bits >> 33;
  bits *= 0xff51afd7ed558ccdULL; // no-mutate: any odd multiplier mixes the bits
  bits ^= bits >> 33;
  return static_cast<std::size_t>(bits);
}

const HvDatMeasure* HvDfaOceanSiteScan::DepthMeasure(const HvDatRecord& record)
{
  return FindMeasure(record, DepthCode());
}

HvDfaOceanSiteScan::Result HvDfaOceanSiteScan::Scan(const std::vector<HvDatProfile*>& profiles,
                                                    std::vector<std::string>& codes)
{
  return Walk(profiles, codes, true);
}

HvDfaOceanSiteScan::Result HvDfaOceanSiteScan::Extent(const std::vector<HvDatProfile*>& profiles,
                                                      std::vector<std::string>& codes)
{
  return Walk(profiles, codes, false);
}

double HvDfaOceanSiteScan::RecordDepth(const HvDatRecord& record) { return MeasureDepth(DepthMeasure(record)); }

double HvDfaOceanSiteScan::MeasureDepth(const HvDatMeasure* measure)
{
  if (measure == nullptr || measure->GetValue() == HvDat_k_undefinedDouble)
    return std::numeric_limits<double>::quiet_NaN();
  return DepthKey(measure->GetValue());
}

namespace
{
// The same measures, values and flags, in the same order: a line written twice.
bool SameMeasures(const HvDatRecord& a, const HvDatRecord& b)
{
  const HvDatRecord::MeasureList& first = a.Measures();
  const HvDatRecord::MeasureList& second = b.Measures();
  return first.size() == second.size() &&
         std::equal(first.begin(), first.end(), second.begin(), [](const HvDatMeasure& x, const HvDatMeasure& y) {
           return x.Code() == y.Code() && x.GetValue() == y.GetValue() && x.GetQuality() == y.GetQuality();
         });
}

// Whether the later record of a depth repeats the earlier one: it holds a parameter other than the
// depth that the earlier one holds, or nothing but the depth. Records of one depth that repeat
// nothing come from instruments side by side (a CTD and an oxygen sensor on one frame) and fill
// one column together.
bool Repeats(const HvDatRecord& earlier, const HvDatRecord& later)
{
  bool valued = false;
  for (const HvDatMeasure& measure : later.Measures())
  {
    if (measure.Code() == DepthCode())
      continue;
    if (FindMeasure(earlier, measure.Code()) != nullptr)
      return true;
    valued = true;
  }
  return !valued;
}

// The depths taken in one profile, with the record that took each; a profile holds few records,
// so a walk through them costs less than a table, up to a size.
class ProfileDepths
{
public:
  void Clear()
  {
    few.clear();
    many.clear();
  }
  // The record that took the depth before; null when none did (the record takes it).
  const HvDatRecord* Take(double depth, const HvDatRecord* record)
  {
    if (many.empty())
    {
      for (const auto& taken : few)
        if (taken.first == depth)
          return taken.second;
      few.emplace_back(depth, record);
      if (few.size() > k_fewDepths)
        many.insert(few.begin(), few.end());
      return nullptr;
    }
    const auto found = many.emplace(depth, record);
    return found.second ? nullptr : found.first->second;
  }

private:
  static constexpr std::size_t k_fewDepths = 32; // no-mutate: where a table starts to pay
  std::vector<std::pair<double, const HvDatRecord*>> few;
  std::unordered_map<double, const HvDatRecord*, HvDfaOceanSiteScan::DepthHash> many;
};
} // namespace

namespace
{
// The depth keys of a profile's records.
void RecordDepths(const HvDatProfile& profile, std::vector<double>& depths)
{
  depths.clear();
  for (const HvDatRecord* record : profile.Records())
    depths.push_back(HvDfaOceanSiteScan::RecordDepth(*record));
}

// The depth axis made one profile at a time, each profile given with the depth keys of its records
// (RecordDepth), in the profiles' order.
//
// The records left out are listed only while they can be the exception (at most one in
// k_recordsPerSharedDepth of all records), which only the last profile tells: while the records
// so far would not allow more, the list stops, and an axis kept in the end lists those of the
// profiles from there on again. Every record of the profiles is looked at once on the way.
class AxisWalk
{
public:
  using Axis = HvDfaOceanSiteScan::Axis;

  void Take(std::size_t index, const HvDatProfile& profile, std::vector<double>& current)
  {
    axis.recordCount += static_cast<std::uint64_t>(profile.GetRecordCount());
    bool same = previousClean && previous.size() == current.size();
    // Not a number (no depth) never equals: such a profile is always looked at.
    for (std::size_t j = 0; same && j < current.size(); ++j)
      same = current[j] == previous[j];
    if (same)
      return;
    listedBefore = listing ? axis.repeats.size() : listedBefore;
    const std::size_t repeats = axis.repeats.size();
    previousClean = LookAt(profile, current, true);
    if (listing && axis.repeats.size() - repeats < sharedInProfile)
    {
      // A repeat that the records so far had no room for: listed again at the end.
      listing = false;
      firstUnlisted = index;
      axis.repeats.resize(listedBefore);
    }
    previous.swap(current);
  }

  Axis Finish(const std::vector<HvDatProfile*>& profiles, int levelCount)
  {
    const std::size_t profileCount = profiles.size();
    mostShared = axis.recordCount / HvDfaOceanSiteScan::k_recordsPerSharedDepth;
    axis.levelCount = levelCount;
    axis.distinctDepths = axis.depths.size();
    axis.undepthedCount = axis.undepthed.size();
    if (axis.depths.empty())
    {
      // No record has a depth: nothing to place, and nothing to say.
      axis.repeats.clear();
      axis.undepthed.clear();
      return axis;
    }
    axis.profileCount = profileCount;
    if (!HvDfaOceanSiteScan::GridKept(axis.profileCount, axis.distinctDepths, axis.recordCount, levelCount))
      axis.fallback = HvDfaOceanSiteScan::Fallback::manyDepths;
    // Records left out are the exception, whatever leaves them out; as the rule, every value is kept.
    else if (axis.sharedCount + axis.undepthedCount > mostShared)
      axis.fallback = axis.undepthedCount > axis.sharedCount ? HvDfaOceanSiteScan::Fallback::missingDepths
                                                             : HvDfaOceanSiteScan::Fallback::sharedDepths;
    if (axis.fallback != HvDfaOceanSiteScan::Fallback::none)
    {
      // Every value is written at its record's position in its profile.
      axis.depths.clear();
      axis.qualities.clear();
      axis.repeats.clear();
      axis.undepthed.clear();
      return axis;
    }
    if (!listing)
      ListAgain(profiles);
    SortDepthAxis(axis.depths, axis.qualities);
    return axis;
  }

private:
  // Looks at the profile's records: their depths, those without one and those that repeat a depth
  // of the profile (listed while the records so far allow; all of them with `first` false, which
  // looks at nothing else). Whether the profile is clean: each depth once, every record a depth.
  bool LookAt(const HvDatProfile& profile, const std::vector<double>& current, bool first)
  {
    const HvDatProfile::RecordList& records = profile.Records();
    bool clean = true;
    sharedInProfile = 0;
    taken.Clear();
    if (!besideFirst.empty())
      besideFirst.clear();
    for (std::size_t j = 0; j < records.size(); ++j)
    {
      const HvDatRecord* record = records[j];
      const double depth = current[j];
      if (std::isnan(depth))
      {
        // A record without values writes nothing wherever it stands.
        if (first && record->GetMeasureCount() > 0 &&
            (HvDfaOceanSiteScan::DepthMeasure(*record) == nullptr || record->GetMeasureCount() > 1))
          axis.undepthed.push_back(record);
        clean = false;
        continue;
      }
      if (const HvDatRecord* taker = taken.Take(depth, record))
      {
        // Such a profile is looked at whole, whatever the one after it repeats.
        clean = false;
        // The records kept beside the first at this depth repeat nothing of it nor of each other;
        // a record that repeats any of them is left out.
        std::vector<const HvDatRecord*>& beside = besideFirst[taker];
        const HvDatRecord* clash = Repeats(*taker, *record) ? taker : nullptr;
        for (std::size_t k = 0; clash == nullptr && k < beside.size(); ++k)
          if (Repeats(*beside[k], *record))
            clash = beside[k];
        if (clash == nullptr)
        {
          beside.push_back(record);
          continue;
        }
        ++sharedInProfile;
        if (first)
          ++axis.sharedCount;
        if (listing && axis.repeats.size() <=
                           (first ? axis.recordCount / HvDfaOceanSiteScan::k_recordsPerSharedDepth : mostShared))
          axis.repeats.push_back({&profile, record, clash, SameMeasures(*clash, *record)});
        continue;
      }
      if (first && seen.insert(depth).second)
      {
        axis.depths.push_back(depth);
        axis.qualities.push_back(HvDfaOceanSiteScan::DepthMeasure(*record)->GetQuality());
      }
    }
    return clean;
  }

  // The repeats of the profiles from the first whose repeats were not all listed, listed again.
  void ListAgain(const std::vector<HvDatProfile*>& profiles)
  {
    listing = true;
    std::vector<double> depths;
    for (std::size_t p = firstUnlisted; p < profiles.size(); ++p)
    {
      RecordDepths(*profiles[p], depths);
      LookAt(*profiles[p], depths, false);
    }
  }

  Axis axis;
  std::uint64_t mostShared = 0;
  // Whether every repeat found is listed; else the profile from which they are listed again, and
  // how many the profiles before it listed.
  bool listing = true;
  std::size_t firstUnlisted = 0;
  std::size_t listedBefore = 0;
  std::uint64_t sharedInProfile = 0;
  std::unordered_set<double, HvDfaOceanSiteScan::DepthHash> seen;
  ProfileDepths taken;
  // The records of the profile that share a depth with its first record there, without a
  // parameter in common (rare: looked up only when a depth is taken twice).
  std::unordered_map<const HvDatRecord*, std::vector<const HvDatRecord*>> besideFirst;
  // The depths, by position, of the profile before when it had each depth once and every record a
  // depth: a profile that repeats them has nothing new (most profiles repeat the one before).
  std::vector<double> previous;
  bool previousClean = false;
};

} // namespace

HvDfaOceanSiteScan::Axis HvDfaOceanSiteScan::MakeAxis(const std::vector<HvDatProfile*>& profiles, int levelCount)
{
  AxisWalk walk;
  std::vector<double> depths;
  for (std::size_t p = 0; p < profiles.size(); ++p)
  {
    RecordDepths(*profiles[p], depths);
    walk.Take(p, *profiles[p], depths);
  }
  return walk.Finish(profiles, levelCount);
}

HvDfaOceanSiteScan::Result HvDfaOceanSiteScan::Walk(const std::vector<HvDatProfile*>& profiles,
                                                    std::vector<std::string>& codes, bool withAxis)
{
  Result result;
  result.first = HvDat_k_undefinedDateTime;
  result.last = HvDat_k_undefinedDateTime;
  // An empty list has nothing to scan: every result stays undefined.
  if (profiles.empty())
    return result;
  const HvDatProfile& start = *profiles.front();
  result.first = result.last = start.GetDateTime();
  result.longitude.min = result.longitude.max = start.GetLongitudeValue();
  result.latitude.min = result.latitude.max = start.GetLatitudeValue();

  const HvDatCode& pressure = PressureCode();
  const HvDatCode& depth = DepthCode();
  KnownCodes known;
  for (const std::string& code : codes)
    known.Add(HvDatCode(code));
  // The depth axis is made on the same walk from the first profile on, once the codes hold DEPH:
  // the profiles walked before DEPH was found are taken first.
  std::unique_ptr<AxisWalk> axis;
  const auto startAxis = [&](std::size_t walked) {
    axis = std::make_unique<AxisWalk>();
    std::vector<double> depths;
    for (std::size_t p = 0; p < walked; ++p)
    {
      RecordDepths(*profiles[p], depths);
      axis->Take(p, *profiles[p], depths);
    }
  };
  if (withAxis && known.Has(depth))
    startAxis(0);
  std::vector<double> depths;
  for (std::size_t p = 0; p < profiles.size(); ++p)
  {
    const HvDatProfile* profile = profiles[p];
    const HvPltTime dateTime = profile->GetDateTime();
    if (dateTime < result.first)
      result.first = dateTime;
    if (dateTime > result.last)
      result.last = dateTime;
    // The range of the dated profiles, for a look at the dates outside TIME's range.
    if (dateTime != HvDat_k_undefinedDateTime)
    {
      if (result.firstDated == HvDat_k_undefinedDateTime || dateTime < result.firstDated)
        result.firstDated = dateTime;
      if (dateTime > result.lastDated)
        result.lastDated = dateTime;
    }
    result.longitude.Take(profile->GetLongitudeValue());
    result.latitude.Take(profile->GetLatitudeValue());
    result.levelCount = std::max(result.levelCount, profile->GetRecordCount());
    depths.clear();
    for (const HvDatRecord* recordPointer : profile->Records())
    {
      const HvDatRecord& record = *recordPointer;
      result.valueCount += static_cast<std::uint64_t>(record.GetMeasureCount());
      // The record's DEPH and PRES measures (the first of each, as a lookup by code finds them),
      // found on the same walk.
      const HvDatMeasure* depthMeasure = nullptr;
      const HvDatMeasure* pressureMeasure = nullptr;
      for (const HvDatMeasure& measure : record.Measures())
      {
        const HvDatCode& code = measure.Code();
        if (code == depth && depthMeasure == nullptr)
          depthMeasure = &measure;
        else if (code == pressure && pressureMeasure == nullptr)
          pressureMeasure = &measure;
        // New codes in their order of first appearance over the profiles, their records and
        // measures; the vertical codes stand first, the one found later before the other.
        if (known.Has(code))
          continue;
        known.Add(code);
        if (code == pressure || code == depth)
          codes.insert(codes.begin(), measure.Type());
        else
          codes.push_back(measure.Type());
        if (code == depth && withAxis && axis == nullptr)
          startAxis(p);
      }
      // The DEPH measure when there is one, even with an undefined value, else PRES.
      const HvDatMeasure* vertical = depthMeasure != nullptr ? depthMeasure : pressureMeasure;
      result.vertical.Take(vertical != nullptr ? vertical->GetValue() : HvDat_k_undefinedDouble);
      depths.push_back(MeasureDepth(depthMeasure));
    }
    if (axis != nullptr)
      axis->Take(p, *profile, depths);
  }
  if (axis != nullptr)
    result.axis = axis->Finish(profiles, result.levelCount);
  return result;
}

bool HvDfaOceanSiteScan::GridKept(std::uint64_t profileCount, std::uint64_t depthCount, std::uint64_t recordCount,
                                  int levelCount)
{
  // Within a few depths for each record of the fullest profile, the axis costs little more than
  // the grid written without it.
  if (depthCount <= k_depthsPerLevel * static_cast<std::uint64_t>(std::max(levelCount, 1)))
    return true;
  // Products that would pass the largest value are beyond any bound.
  std::uint64_t cells = 0;
  std::uint64_t allowed = 0;
  if (__builtin_mul_overflow(profileCount, depthCount, &cells))
    return false;
  if (__builtin_mul_overflow(recordCount, k_cellsPerRecord, &allowed))
    return true;
  return cells <= allowed;
}

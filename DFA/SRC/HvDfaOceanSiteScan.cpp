#include "HvDfaOceanSiteScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
  Result result = Extent(profiles, codes);
  if (std::find(codes.begin(), codes.end(), HvDat_k_GF3Depth) != codes.end())
  {
    result.axis = MakeAxis(profiles, result.levelCount);
  }
  return result;
}

HvDfaOceanSiteScan::Result HvDfaOceanSiteScan::Extent(const std::vector<HvDatProfile*>& profiles,
                                                      std::vector<std::string>& codes)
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
  for (const HvDatProfile* profile : profiles)
  {
    const HvPltTime dateTime = profile->GetDateTime();
    if (dateTime < result.first)
      result.first = dateTime;
    if (dateTime > result.last)
      result.last = dateTime;
    result.longitude.Take(profile->GetLongitudeValue());
    result.latitude.Take(profile->GetLatitudeValue());
    result.levelCount = std::max(result.levelCount, profile->GetRecordCount());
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
      }
      // The DEPH measure when there is one, even with an undefined value, else PRES.
      const HvDatMeasure* vertical = depthMeasure != nullptr ? depthMeasure : pressureMeasure;
      result.vertical.Take(vertical != nullptr ? vertical->GetValue() : HvDat_k_undefinedDouble);
    }
  }
  return result;
}

double HvDfaOceanSiteScan::RecordDepth(const HvDatRecord& record)
{
  const HvDatMeasure* measure = DepthMeasure(record);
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

HvDfaOceanSiteScan::Axis HvDfaOceanSiteScan::MakeAxis(const std::vector<HvDatProfile*>& profiles, int levelCount)
{
  Axis axis;
  axis.levelCount = levelCount;
  for (const HvDatProfile* profile : profiles)
    axis.recordCount += static_cast<std::uint64_t>(profile->GetRecordCount());
  // Records left out are listed only while they can be the exception: past that the axis falls back.
  const std::uint64_t mostShared = axis.recordCount / k_recordsPerSharedDepth;
  std::unordered_set<double, DepthHash> seen;
  ProfileDepths taken;
  // The records of the profile that share a depth with its first record there, without a
  // parameter in common (rare: looked up only when a depth is taken twice).
  std::unordered_map<const HvDatRecord*, std::vector<const HvDatRecord*>> besideFirst;
  // The depths, by position, of the profile before when it had each depth once and every record a
  // depth: a profile that repeats them has nothing new (most profiles repeat the one before).
  std::vector<double> previous;
  bool previousClean = false;
  std::vector<double> current;
  for (const HvDatProfile* profile : profiles)
  {
    const int count = profile->GetRecordCount();
    current.resize(static_cast<size_t>(count));
    bool same = previousClean && previous.size() == current.size();
    for (int j = 0; j < count; ++j)
    {
      current[static_cast<size_t>(j)] = RecordDepth(*profile->GetRecord(j));
      // Not a number (no depth) never equals: such a profile is always looked at.
      same = same && current[static_cast<size_t>(j)] == previous[static_cast<size_t>(j)];
    }
    if (same)
      continue;
    bool clean = true;
    taken.Clear();
    if (!besideFirst.empty())
      besideFirst.clear();
    for (int j = 0; j < count; ++j)
    {
      const HvDatRecord* record = profile->GetRecord(j);
      const double depth = current[static_cast<size_t>(j)];
      if (std::isnan(depth))
      {
        // A record without values writes nothing wherever it stands.
        if (record->GetMeasureCount() > 0 && (DepthMeasure(*record) == nullptr || record->GetMeasureCount() > 1))
          axis.undepthed.push_back(record);
        clean = false;
        continue;
      }
      if (const HvDatRecord* first = taken.Take(depth, record))
      {
        // Such a profile is looked at whole, whatever the one after it repeats.
        clean = false;
        // The records kept beside the first at this depth repeat nothing of it nor of each other;
        // a record that repeats any of them is left out.
        std::vector<const HvDatRecord*>& beside = besideFirst[first];
        const HvDatRecord* clash = Repeats(*first, *record) ? first : nullptr;
        for (std::size_t k = 0; clash == nullptr && k < beside.size(); ++k)
          if (Repeats(*beside[k], *record))
            clash = beside[k];
        if (clash == nullptr)
        {
          beside.push_back(record);
          continue;
        }
        ++axis.sharedCount;
        if (axis.repeats.size() <= mostShared)
          axis.repeats.push_back({profile, record, clash, SameMeasures(*clash, *record)});
        continue;
      }
      if (seen.insert(depth).second)
      {
        axis.depths.push_back(depth);
        axis.qualities.push_back(DepthMeasure(*record)->GetQuality());
      }
    }
    previousClean = clean;
    previous.swap(current);
  }
  axis.distinctDepths = axis.depths.size();
  axis.undepthedCount = axis.undepthed.size();
  if (axis.depths.empty())
  {
    // No record has a depth: nothing to place, and nothing to say.
    axis.repeats.clear();
    axis.undepthed.clear();
    return axis;
  }
  axis.profileCount = profiles.size();
  if (!GridKept(axis.profileCount, axis.distinctDepths, axis.recordCount, levelCount))
    axis.fallback = Fallback::manyDepths;
  // Records left out are the exception, whatever leaves them out; as the rule, every value is kept.
  else if (axis.sharedCount + axis.undepthedCount > mostShared)
    axis.fallback = axis.undepthedCount > axis.sharedCount ? Fallback::missingDepths : Fallback::sharedDepths;
  if (axis.fallback != Fallback::none)
  {
    // Every value is written at its record's position in its profile.
    axis.depths.clear();
    axis.qualities.clear();
    axis.repeats.clear();
    axis.undepthed.clear();
    return axis;
  }
  SortDepthAxis(axis.depths, axis.qualities);
  return axis;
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

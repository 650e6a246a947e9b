#include "HvDfaOceanSiteScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
// its first occurrence. The undefined depth, the largest double, comes last.
void SortDepthAxis(std::vector<double>& depths, std::vector<char>& qualities)
{
  std::vector<std::pair<double, char>> axis;
  axis.reserve(depths.size());
  for (size_t k = 0; k < depths.size(); ++k)
    axis.emplace_back(depths[k], k < qualities.size() ? qualities[k] : HvDat_k_undefinedChar);
  // A depth that is not a number (no reader gives one) goes last, so that the order stays one.
  std::sort(axis.begin(), axis.end(), [](const std::pair<double, char>& a, const std::pair<double, char>& b) {
    return a.first < b.first || (std::isnan(b.first) && !std::isnan(a.first));
  });
  qualities.resize(axis.size());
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
    return 0; // no-mutate: any one value serves both zeros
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
    result.depthAxisDropped = !DepthAxis(profiles, result.levelCount, result.depths, result.qualities);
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
  const HvDatPosition start = profiles.front()->GetPosition();
  result.first = result.last = profiles.front()->GetDateTime();
  result.longitude.min = result.longitude.max = start.GetLongitude().Get();
  result.latitude.min = result.latitude.max = start.GetLatitude().Get();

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
    const HvDatPosition position = profile->GetPosition();
    result.longitude.Take(position.GetLongitude().Get());
    result.latitude.Take(position.GetLatitude().Get());
    const int count = profile->GetRecordCount();
    result.levelCount = std::max(result.levelCount, count);
    for (int j = 0; j < count; ++j)
    {
      const HvDatRecord& record = *profile->GetRecord(j);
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

bool HvDfaOceanSiteScan::DepthAxis(const std::vector<HvDatProfile*>& profiles, int levelCount,
                                   std::vector<double>& depths, std::vector<char>& qualities)
{
  std::unordered_set<int> levels;
  // Exact comparison; the undefined depth counts as one depth.
  std::unordered_set<double, DepthHash> seen(depths.begin(), depths.end());
  // The level and depth of the record at each position of the profile before: a record that
  // repeats them has nothing new (most profiles repeat the one before), and the sets are not
  // searched. A depth that is not equal to itself, as the empty places hold, never repeats.
  std::vector<std::pair<int, double>> previous;
  for (const HvDatProfile* profile : profiles)
    for (int j = 0; j < profile->GetRecordCount(); ++j)
    {
      const HvDatRecord* record = profile->GetRecord(j);
      const auto* leveled = dynamic_cast<const HvDatLeveledRecord*>(record);
      const int level = leveled != nullptr ? leveled->GetLevel() : HvDat_k_undefinedInt;
      const HvDatMeasure* measure = DepthMeasure(*record);
      const double depth = measure != nullptr ? measure->GetValue() : HvDat_k_undefinedDouble;
      const size_t position = static_cast<size_t>(j);
      if (position >= previous.size())
        previous.resize(position + 1, {0, std::numeric_limits<double>::quiet_NaN()}); // no-mutate: an empty place never repeats, its depth is not a number
      if (previous[position].first == level && previous[position].second == depth)
        continue;
      previous[position] = {level, depth};
      levels.insert(level);
      if (seen.insert(depth).second)
      {
        depths.push_back(depth);
        qualities.push_back(measure != nullptr ? measure->GetQuality() : HvDat_k_undefinedChar);
      }
    }
  if (depths.size() == static_cast<size_t>(levelCount) && levels.size() == static_cast<size_t>(levelCount))
  {
    SortDepthAxis(depths, qualities);
    return true;
  }
  depths.clear();
  qualities.clear(); // no-mutate: the qualities are not read once the depths are cleared
  return false;
}

// Operations that replace a profile's records by fewer records: binning by the rounded value of
// one code (Reduce), averaging over intervals of fixed width (Average), and folding neighbouring
// records whose values or dates and times are close (MergeRecords, MergeRecordsByDateTime).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "HvDatProfile.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatProfile", "1.24");
constexpr int k_system = HvStc_k_systemDataModel;

// The most intervals Average walks through: beyond it the step is far too small for the values.
constexpr double k_maxIntervals = 1.0e7;

// A quality is only ever replaced by one of strictly worse rank.
char WorseQuality(char kept, char candidate)
{
  return HvDatQualityRank(candidate) > HvDatQualityRank(kept) ? candidate : kept;
}

// The mean of one code over the sources of one bin, with the worst of their qualities. Values
// holding the undefined marker take no part, unless the bin has no other: then the result is
// the undefined marker with the worst quality of those.
class BinMean
{
public:
  void Add(double value, char quality)
  {
    if (value == HvDat_k_undefinedDouble)
    {
      undefinedQuality = WorseQuality(undefinedQuality, quality);
      heldUndefined = true;
      return;
    }
    sum += value;
    ++count;
    definedQuality = WorseQuality(definedQuality, quality);
  }

  // Whether any source held the code.
  bool Held() const { return count > 0 || heldUndefined; }
  double Value() const { return count > 0 ? sum / count : HvDat_k_undefinedDouble; }
  char Quality() const { return count > 0 ? definedQuality : undefinedQuality; }

private:
  double sum = 0.0;
  int count = 0;
  // Both start from the best flag, so the first source's flag replaces it unless it is as good.
  char definedQuality = HvApp_k_qualityOrder[0];
  bool heldUndefined = false;
  char undefinedQuality = HvApp_k_qualityOrder[0];
};

// One bin of Reduce: its key, the worst quality of the binning code, and a mean per other code
// (in the order of the profile's codes).
struct ReduceBin
{
  double key;
  char keyQuality;
  std::vector<BinMean> means;
};

// Folds each record into its predecessor while close(predecessor, follower) holds: the
// follower's measure of the code is dropped, its other measures replace or join the
// predecessor's (each placed last), the predecessor takes the follower's date and time when it
// has none, and the follower is unlinked and destroyed. The predecessor is then compared with
// its new neighbour, so a run folds into its first record.
template <class Close>
void FoldNeighbours(HvDatProfile::RecordList& records, const std::string& code, Close close)
{
  std::size_t index = 0;
  while (index + 1 < records.size())
  {
    HvDatRecord* kept = records[index];
    HvDatRecord* folded = records[index + 1];
    if (!close(*kept, *folded))
    {
      ++index;
      continue;
    }
    if (folded->HasMeasure(code))
      folded->RemoveMeasure(code);
    for (int measure = 0; measure < folded->GetMeasureCount(); ++measure)
      kept->AddMeasure(folded->GetMeasure(measure));
    if (folded->GetDateTime() != HvDat_k_undefinedDateTime && kept->GetDateTime() == HvDat_k_undefinedDateTime)
      kept->SetDateTime(folded->GetDateTime());
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    // Through the virtual destructor, so a leveled record goes as one.
    delete folded;
  }
}
} // namespace

void HvDatProfile::Reduce(double step, std::string code)
{
  k_unit.Guard(k_system, __LINE__, 4607, [&] {
    const std::vector<std::string> types = GetAllMeasureTypes();
    if (std::find(types.begin(), types.end(), code) == types.end())
      k_unit.Fail(k_system, __LINE__, 4605, code);
    // No key can be made from a step that is not finite; a step of 0 keeps the values as they
    // are (the rounding tool's rule) instead of dividing by it.
    if (!std::isfinite(step))
      k_unit.Fail(k_system, __LINE__, 4624, HvStcTools_ToString(step, "%g"));
    // Every record is checked before the first change, so a failure leaves the profile whole.
    for (const HvDatRecord* record : records)
      if (!record->HasMeasure(code))
        k_unit.Fail(k_system, __LINE__, 4606, code);

    std::vector<std::string> others;
    std::copy_if(types.begin(), types.end(), std::back_inserter(others),
                 [&](const std::string& type) { return type != code; });
    // Bins in order of creation, found by a linear scan of their keys.
    std::vector<ReduceBin> bins;
    for (const HvDatRecord* record : records)
    {
      const HvDatMeasure keyed = record->GetMeasure(code);
      // Records without a defined value of the code share the bin keyed by the marker itself.
      const double key = keyed.GetValue() == HvDat_k_undefinedDouble ? HvDat_k_undefinedDouble
                                                                      : HvStcTools_Round(keyed.GetValue(), step);
      auto bin = std::find_if(bins.begin(), bins.end(), [&](const ReduceBin& made) { return made.key == key; });
      if (bin == bins.end())
        bin = bins.insert(bins.end(), ReduceBin{key, keyed.GetQuality(), std::vector<BinMean>(others.size())});
      else
        bin->keyQuality = WorseQuality(bin->keyQuality, keyed.GetQuality());
      // Every code of a record stands in others, which holds all of the profile's but the binning one.
      for (const HvDatMeasure& measure : record->measures)
        if (measure.Type() != code)
          bin->means[std::find(others.begin(), others.end(), measure.Type()) - others.begin()].Add(
              measure.GetValue(), measure.GetQuality());
    }

    std::vector<std::unique_ptr<HvDatRecord>> made;
    for (const ReduceBin& bin : bins)
    {
      made.push_back(std::make_unique<HvDatRecord>());
      made.back()->AddMeasure(HvDatMeasure(code, bin.key, bin.keyQuality));
      // A code that no source of the bin held does not appear in it.
      for (std::size_t place = 0; place < others.size(); ++place)
        if (bin.means[place].Held())
          made.back()->AddMeasure(HvDatMeasure(others[place], bin.means[place].Value(), bin.means[place].Quality()));
    }
    DeleteAllRecords();
    records.reserve(made.size());
    for (std::unique_ptr<HvDatRecord>& record : made)
      records.push_back(record.release());
  });
}

void HvDatProfile::Average(double step, std::string code)
{
  k_unit.Guard(k_system, __LINE__, 4620, [&] {
    // The interval walk only moves on with a positive, finite step.
    if (!(step > 0.0) || !std::isfinite(step))
      k_unit.Fail(k_system, __LINE__, 4624, HvStcTools_ToString(step, "%g"));
    const std::vector<std::string> types = GetAllMeasureTypes();
    SortRecords(code);
    // In a profile of one record the sort compared nothing: the lookup reports a missing code.
    std::vector<double> values;
    for (const HvDatRecord* record : records)
      values.push_back(record->GetMeasure(code).GetValue());
    // No interval bound ever exceeds an infinite or NaN value.
    for (double value : values)
      if (value != HvDat_k_undefinedDouble && !std::isfinite(value))
        k_unit.Fail(k_system, __LINE__, 4625, code);
    // The undefined marker sorts after every defined value: those records enter no interval.
    const std::size_t defined =
        static_cast<std::size_t>(std::count_if(values.begin(), values.end(),
                                               [](double value) { return value != HvDat_k_undefinedDouble; }));
    // The walk makes a bin per interval up to the largest value: keep it to a sane number.
    if (defined > 0 && std::floor(values[defined - 1] / step) + 1.0 > k_maxIntervals)
      k_unit.Fail(k_system, __LINE__, 4625, code);

    std::vector<std::unique_ptr<HvDatRecord>> bins;
    double low = 0.0;
    double high = step;
    std::size_t next = 0;
    while (next < defined)
    {
      bins.push_back(std::make_unique<HvDatRecord>());
      bins.back()->AddMeasure(HvDatMeasure(code, (low + high) / 2.0, HvDat_k_undefinedChar));
      const std::size_t first = next;
      // The first interval also takes every negative value.
      while (next < defined && values[next] < high)
        ++next;
      for (const std::string& type : types)
      {
        // The centre stays, also for a source holding a second measure of the code.
        if (type == code)
          continue;
        BinMean mean;
        for (std::size_t source = first; source < next; ++source)
          if (const HvDatMeasure* measure = records[source]->Find(type))
            mean.Add(measure->GetValue(), measure->GetQuality());
        if (mean.Held())
          bins.back()->AddMeasure(HvDatMeasure(type, mean.Value(), HvDat_k_undefinedChar));
      }
      low += step;
      high += step;
    }

    // The sources stay alive for their owner, without their measure of the code.
    for (HvDatRecord* source : records)
      source->RemoveMeasure(code);
    records.clear();
    records.reserve(bins.size());
    for (std::unique_ptr<HvDatRecord>& bin : bins)
      records.push_back(bin.release());
  });
}

void HvDatProfile::MergeRecords(const std::string& code, const double& tolerance)
{
  k_unit.Guard(k_system, __LINE__, 4622, [&] {
    FoldNeighbours(records, code, [&](const HvDatRecord& kept, const HvDatRecord& folded) {
      const HvDatMeasure* a = kept.Find(code);
      const HvDatMeasure* b = folded.Find(code);
      if (a == nullptr || b == nullptr)
        return false;
      // Two unknown values are not close to each other: folding would mix unrelated records.
      if (a->GetValue() == HvDat_k_undefinedDouble || b->GetValue() == HvDat_k_undefinedDouble)
        return false;
      return std::fabs(a->GetValue() - b->GetValue()) <= tolerance;
    });
  });
}

void HvDatProfile::MergeRecordsByDateTime(const std::string& code, const double& tolerance)
{
  k_unit.Guard(k_system, __LINE__, 4623, [&] {
    // Both dates and times are defined when two records fold, so the kept one keeps its own.
    FoldNeighbours(records, code, [&](const HvDatRecord& kept, const HvDatRecord& folded) {
      const HvPltTime a = kept.GetDateTime();
      const HvPltTime b = folded.GetDateTime();
      if (a == HvDat_k_undefinedDateTime || b == HvDat_k_undefinedDateTime)
        return false;
      return std::fabs(static_cast<double>(a.Seconds()) - static_cast<double>(b.Seconds())) <= tolerance;
    });
  });
}

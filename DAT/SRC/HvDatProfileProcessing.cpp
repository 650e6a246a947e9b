// Operations over all the records of a profile at once: sorts, transcription of parameter codes
// (measures and per-parameter attributes), removal of a parameter, quality grades and checksums.

#include <algorithm>
#include <iterator>
#include <string_view>

#include "HvDatProfile.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatProfile", "1.24");
constexpr int k_system = HvStc_k_systemDataModel;

// The text attribute naming the parameter code that serves as the profile's reference.
constexpr char k_referenceAttribute[] = "PROFILE_REFERENCE";
// Per-parameter attributes are named by the code followed by one of these, in this order.
constexpr const char* k_parameterSuffixes[] = {"_PROFILE_ID", "_QUALITY", "_ACCURACY_CODE"};
constexpr char k_qualitySuffix[] = "_QUALITY";

// Quality flags that count as good in a grade, and the one that is left out of it (missing value).
constexpr std::string_view k_goodQualities = "1258";
constexpr char k_missingQuality = '9';

void* UserData(const std::string& code) { return const_cast<void*>(static_cast<const void*>(&code)); }

// Renames the reference and the per-parameter attributes of every pair oldCodes[i] ->
// newCodes[i]. The attributes are all taken out under their names before the call, then added
// back under their new names, so a chain A to B, B to C moves each one once, as the records'
// transcription does with the measures. An attribute added back replaces one of its new name and
// stands last. Only the first occurrence of a code counts, and a code without a new one (lists of
// unequal length) is left alone.
void RenameParameterAttributes(HvDatAttributeList& attributes, const std::vector<std::string>& oldCodes,
                               const std::vector<std::string>& newCodes)
{
  const int pairs = static_cast<int>(std::min(oldCodes.size(), newCodes.size()));
  if (attributes.HasAttribute(k_referenceAttribute))
  {
    const int place = HvStcTools_PlaceIn(oldCodes, attributes.GetAttribute(k_referenceAttribute).GetStringValue());
    if (place >= 0 && place < pairs)
      attributes.AddAttribute(HvDatAttribute(k_referenceAttribute, newCodes[place]));
  }
  std::vector<HvDatAttribute> moved;
  for (int i = 0; i < pairs; ++i)
  {
    if (HvStcTools_PlaceIn(oldCodes, oldCodes[i]) != i)
      continue;
    for (const char* suffix : k_parameterSuffixes)
    {
      const std::string name = oldCodes[i] + suffix;
      if (!attributes.HasAttribute(name))
        continue;
      HvDatAttribute attribute = attributes.RemoveAttribute(name);
      attribute.SetName(newCodes[i] + suffix);
      moved.push_back(attribute);
    }
  }
  for (const HvDatAttribute& attribute : moved)
    attributes.AddAttribute(attribute);
}

// The grade of a parameter from its count of good qualities among the graded ones: a letter A
// (all good) to F (none good, or nothing graded).
char QualityGrade(int good, int total)
{
  // Every quality was the missing-value flag, or no record holds the code: nothing to grade.
  if (total == 0)
    return 'F';
  const double percent = 100.0 * good / total;
  if (percent == 100.0)
    return 'A';
  constexpr struct
  {
    double atLeast;
    char grade;
  } k_grades[] = {{75.0, 'B'}, {50.0, 'C'}, {25.0, 'D'}};
  for (const auto& step : k_grades)
    if (percent >= step.atLeast)
      return step.grade;
  return percent > 0.0 ? 'E' : 'F';
}
} // namespace

void HvDatProfile::SortRecords(const std::string& code)
{
  HvStcTools_Sort(records, &HvDatRecord::Compare, UserData(code));
}

void HvDatProfile::SortRecordsInv(const std::string& code)
{
  HvStcTools_SortInv(records, &HvDatRecord::Compare, UserData(code));
}

void HvDatProfile::SortRecordsByDateTime() { HvStcTools_Sort(records, &HvDatRecord::CompareDateTime, nullptr); }

void HvDatProfile::SortRecordsByDateTimeInv()
{
  HvStcTools_SortInv(records, &HvDatRecord::CompareDateTime, nullptr);
}

int HvDatProfile::CompareDateTime(void* a, void* b, void*)
{
  return k_unit.Guard(k_system, __LINE__, 4618, [&] {
    const HvPltTime timeA = static_cast<const HvDatRecord*>(a)->GetDateTime();
    const HvPltTime timeB = static_cast<const HvDatRecord*>(b)->GetDateTime();
    if (timeA == HvDat_k_undefinedDateTime || timeB == HvDat_k_undefinedDateTime)
      k_unit.Fail(k_system, __LINE__, 4617);
    if (timeA < timeB)
      return -1;
    return timeA == timeB ? 0 : 1;
  });
}

void HvDatProfile::TranscribeMeasures(const std::string& oldCode, const std::string& newCode)
{
  k_unit.Guard(k_system, __LINE__, 4604, [&] {
    for (HvDatRecord* record : records)
    {
      if (!record->HasMeasure(oldCode))
        continue;
      HvDatMeasure measure = record->GetMeasure(oldCode);
      measure.SetType(newCode);
      // Added under the new code before the old measure goes, so an empty new code is refused
      // by the record (at the first record holding the old code) with nothing lost. Adding
      // replaces a measure of the new code and puts the transcribed one last.
      record->AddMeasure(measure);
      if (newCode != oldCode)
        record->RemoveMeasure(oldCode);
    }
    RenameParameterAttributes(EditAttributes(), {oldCode}, {newCode});
  });
}

void HvDatProfile::TranscribeMeasures(const std::vector<std::string>& oldCodes,
                                      const std::vector<std::string>& newCodes, int removeOthers)
{
  k_unit.Guard(k_system, __LINE__, 4604, [&] {
    // A record holding a code outside oldCodes (removeOthers 0) stops the walk; the records
    // before it stay transcribed and the attributes are not touched.
    for (HvDatRecord* record : records)
      record->TranscribeMeasures(oldCodes, newCodes, removeOthers);
    RenameParameterAttributes(EditAttributes(), oldCodes, newCodes);
  });
}

void HvDatProfile::RemoveMeasures(const std::string& code, int deleteEmpty)
{
  k_unit.Guard(k_system, __LINE__, 4619, [&] {
    std::size_t index = 0;
    while (index < records.size())
    {
      HvDatRecord* record = records[index];
      if (record->HasMeasure(code))
        record->RemoveMeasure(code);
      // Only the flag value 1 deletes; a record that was empty before goes too.
      if (deleteEmpty == 1 && record->GetMeasureCount() == 0)
      {
        records.erase(records.begin() + index);
        delete record;
      }
      else
        ++index;
    }
  });
}

void HvDatProfile::ComputeAndAddPercentQc()
{
  k_unit.Guard(k_system, __LINE__, 4620, [&] {
    for (const std::string& code : GetAllMeasureTypes())
      ComputeAndAddPercentQc(code);
  });
}

void HvDatProfile::ComputeAndAddPercentQc(const std::string& code)
{
  k_unit.Guard(k_system, __LINE__, 4620, code, [&] {
    int good = 0;
    int total = 0;
    for (const HvDatRecord* record : records)
    {
      if (!record->HasMeasure(code))
        continue;
      const char quality = record->GetMeasure(code).GetQuality();
      // A missing value says nothing about the quality of the measured ones.
      if (quality == k_missingQuality)
        continue;
      ++total;
      if (k_goodQualities.find(quality) != std::string_view::npos)
        ++good;
    }
    // Stored as the letter's code minus that of the digit 0 (A gives 17).
    const int grade = QualityGrade(good, total) - '0';
    EditAttributes().AddAttribute(HvDatAttribute(code + k_qualitySuffix, grade));
  });
}

double HvDatProfile::GetChecksum() const
{
  return k_unit.Guard(k_system, __LINE__, 4608, [&] {
    double sum = 0.0;
    for (const HvDatRecord* record : records)
      for (const HvDatMeasure& measure : record->measures)
        sum += measure.GetValue();
    return sum;
  });
}

double HvDatProfile::GetChecksumByMeasureType(const std::string& code) const
{
  return k_unit.Guard(k_system, __LINE__, 4608, [&] { // no-mutate: nothing in the sum fails, so its context message is never sent
    double sum = 0.0;
    for (const HvDatRecord* record : records)
      for (const HvDatMeasure& measure : record->measures)
        if (measure.Type() == code)
          sum += measure.GetValue();
    return sum;
  });
}

#include "HvDatProfile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>

#include "HvDatErrorMsg.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatProfile", "1.24");
constexpr int k_system = HvStc_k_systemDataModel;

// Appends text unless it is already there (the lists are short: distinct codes or flags).
void AddOnce(std::vector<std::string>& texts, const std::string& text)
{
  if (std::find(texts.begin(), texts.end(), text) == texts.end())
    texts.push_back(text);
}
} // namespace

HvDatProfile::HvDatProfile() : dateTimeQuality(HvDat_k_undefinedChar) { SetPosition(HvDatPosition()); }

HvDatProfile::HvDatProfile(const HvDatProfile& other) : HvDatProfile() { Copy(other); }

HvDatProfile& HvDatProfile::operator=(const HvDatProfile& other)
{
  if (this == &other)
    return *this;
  // Unlinks only: the records stay alive and may still be shared with other profiles.
  records.clear();
  attributes.reset();
  Copy(other);
  return *this;
}

// The records are not owned: nothing to destroy.
HvDatProfile::~HvDatProfile() = default;

// The parts as they were stored, without normalising again: an angle whose switch is 1 holds a
// value that its normalisation leaves as it is, and with another switch nothing normalises.
HvDatPosition HvDatProfile::GetPosition() const
{
  HvDatPosition position;
  position.latitude.value = latitude;
  position.latitude.normalize = latitudeSwitch;
  position.longitude.value = longitude;
  position.longitude.normalize = longitudeSwitch;
  position.code1 = positionCodes[0];
  position.code2 = positionCodes[1];
  position.quality = positionCodes[2];
  position.code4 = positionCodes[3];
  return position;
}

void HvDatProfile::SetPosition(const HvDatPosition& newPosition)
{
  latitude = newPosition.latitude.value;
  latitudeSwitch = newPosition.latitude.normalize;
  longitude = newPosition.longitude.value;
  longitudeSwitch = newPosition.longitude.normalize;
  positionCodes[0] = newPosition.code1;
  positionCodes[1] = newPosition.code2;
  positionCodes[2] = newPosition.quality;
  positionCodes[3] = newPosition.code4;
}

const HvDatAttributeList& HvDatProfile::Attributes() const
{
  static const HvDatAttributeList* const none = new HvDatAttributeList;
  return attributes != nullptr ? *attributes : *none;
}

HvDatAttributeList& HvDatProfile::EditAttributes()
{
  if (attributes == nullptr)
    attributes = std::make_unique<HvDatAttributeList>();
  return *attributes;
}

void HvDatProfile::CheckIndex(int index, bool endAllowed, int line) const
{
  const int last = endAllowed ? GetRecordCount() : GetRecordCount() - 1;
  if (index < 0 || index > last)
    k_unit.Fail(k_system, line, HvDatErrorMsg::k_recordIndexOutOfRange);
}

HvDatRecord* HvDatProfile::GetRecord(int index) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileGetRecordFailed, [&] {
    CheckIndex(index, false, __LINE__);
    return records[index];
  });
}

void HvDatProfile::InsertRecord(int index, HvDatRecord* record)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileInsertRecordFailed, [&] {
    CheckIndex(index, true, __LINE__);
    records.insert(records.begin() + index, record);
  });
}

HvDatRecord* HvDatProfile::RemoveRecord(int index)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileRemoveRecordFailed, [&] {
    CheckIndex(index, false, __LINE__);
    HvDatRecord* removed = records[index];
    records.erase(records.begin() + index);
    return removed;
  });
}

void HvDatProfile::DeleteRecord(int index)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileDeleteRecordFailed, [&] {
    CheckIndex(index, false, __LINE__);
    HvDatRecord* removed = records[index];
    records.erase(records.begin() + index);
    // Through the virtual destructor, so a leveled record goes as one.
    delete removed;
  });
}

void HvDatProfile::DeleteAllRecords()
{
  for (HvDatRecord* record : records)
    delete record;
  records.clear();
}

std::vector<std::string> HvDatProfile::GetAllMeasureTypes() const
{
  std::vector<std::string> types;
  for (const HvDatRecord* record : records)
    for (const HvDatMeasure& measure : record->measures)
      AddOnce(types, measure.Type());
  return types;
}

std::vector<std::string> HvDatProfile::GetAllQualityByMeasureType(const std::string& type) const
{
  std::vector<std::string> qualities;
  for (const HvDatRecord* record : records)
  {
    const HvDatMeasure* measure = record->Find(type);
    // A one-character text whatever the flag, NUL and the undefined marker included.
    if (measure != nullptr)
      AddOnce(qualities, std::string(1, measure->GetQuality()));
  }
  return qualities;
}

int HvDatProfile::GetAttributeCount() const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileCountAttributesFailed,
                      [&] { return Attributes().GetAttributeCount(); });
}

int HvDatProfile::GetAttributeIndex(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileFindAttributeFailed,
                      [&] { return Attributes().GetAttributeIndex(name); });
}

int HvDatProfile::HasAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileTestAttributeFailed, [&] {
    return Attributes().HasAttribute(name);
  }); // no-mutate: the lookup cannot fail, so its context message is never sent
}

HvDatAttribute HvDatProfile::GetAttribute(int index) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileGetAttributeFailed,
                      [&] { return Attributes().GetAttribute(index); });
}

HvDatAttribute HvDatProfile::GetAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileGetAttributeFailed,
                      [&] { return Attributes().GetAttribute(name); });
}

void HvDatProfile::AddAttribute(const HvDatAttribute& attribute)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileAddAttributeFailed,
               [&] { EditAttributes().AddAttribute(attribute); });
}

HvDatAttribute HvDatProfile::RemoveAttribute(int index)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileRemoveAttributeFailed,
                      [&] { return EditAttributes().RemoveAttribute(index); });
}

HvDatAttribute HvDatProfile::RemoveAttribute(const std::string& name)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileRemoveAttributeFailed,
                      [&] { return EditAttributes().RemoveAttribute(name); });
}

void HvDatProfile::RemoveAllAttributes()
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileRemoveAttributesFailed,
               [&] { EditAttributes().RemoveAllAttributes(); });
}

void HvDatProfile::Copy(const HvDatProfile& other)
{
  // Copying a profile into itself doubles its record pointers; take the source's list first so
  // that the insertion does not read the vector it grows.
  const RecordList added(other.records);
  records.reserve(records.size() + added.size());
  for (HvDatRecord* record : added)
    records.push_back(record);
  dateTime = other.dateTime;
  dateTimeQuality = other.dateTimeQuality;
  latitude = other.latitude;
  latitudeSwitch = other.latitudeSwitch;
  longitude = other.longitude;
  longitudeSwitch = other.longitudeSwitch;
  std::copy(std::begin(other.positionCodes), std::end(other.positionCodes), std::begin(positionCodes));
  attributes = other.attributes != nullptr ? std::make_unique<HvDatAttributeList>(*other.attributes) : nullptr;
}

int HvDatProfile::operator==(const HvDatProfile& other) const
{
  if (dateTime != other.dateTime || dateTimeQuality != other.dateTimeQuality || GetPosition() != other.GetPosition() ||
      Attributes() != other.Attributes() || records.size() != other.records.size())
    return 0;
  // Record equality of the base class: the level of a leveled record takes no part.
  for (std::size_t index = 0; index < records.size(); ++index)
    if (*records[index] != *other.records[index])
      return 0;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Operations over all the records of a profile at once: sorts, transcription of parameter codes
// (measures and per-parameter attributes), removal of a parameter, quality grades and checksums.

namespace
{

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

void HvDatProfile::SortRecordsByDateTimeInv() { HvStcTools_SortInv(records, &HvDatRecord::CompareDateTime, nullptr); }

int HvDatProfile::CompareDateTime(void* a, void* b, void*)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileCompareByDateFailed, [&] {
    const HvPltTime timeA = static_cast<const HvDatRecord*>(a)->GetDateTime();
    const HvPltTime timeB = static_cast<const HvDatRecord*>(b)->GetDateTime();
    if (timeA == HvDat_k_undefinedDateTime || timeB == HvDat_k_undefinedDateTime)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_profileUndefinedDate);
    if (timeA < timeB)
      return -1;
    return timeA == timeB ? 0 : 1;
  });
}

void HvDatProfile::TranscribeMeasures(const std::string& oldCode, const std::string& newCode)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileTranscribeFailed, [&] {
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
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileTranscribeFailed, [&] {
    // A record holding a code outside oldCodes (removeOthers 0) stops the walk; the records
    // before it stay transcribed and the attributes are not touched.
    for (HvDatRecord* record : records)
      record->TranscribeMeasures(oldCodes, newCodes, removeOthers);
    RenameParameterAttributes(EditAttributes(), oldCodes, newCodes);
  });
}

void HvDatProfile::RemoveMeasures(const std::string& code, int deleteEmpty)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileRemoveMeasuresFailed, [&] {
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
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileProcessMeasuresFailed, [&] {
    for (const std::string& code : GetAllMeasureTypes())
      ComputeAndAddPercentQc(code);
  });
}

void HvDatProfile::ComputeAndAddPercentQc(const std::string& code)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileProcessMeasuresFailed, code, [&] {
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
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileChecksumFailed, [&] {
    double sum = 0.0;
    for (const HvDatRecord* record : records)
      for (const HvDatMeasure& measure : record->measures)
        sum += measure.GetValue();
    return sum;
  });
}

double HvDatProfile::GetChecksumByMeasureType(const std::string& code) const
{
  // no-mutate below: nothing in the sum fails, so its context message is never sent
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileChecksumFailed, [&] { // no-mutate: see above
    double sum = 0.0;
    for (const HvDatRecord* record : records)
      for (const HvDatMeasure& measure : record->measures)
        if (measure.Type() == code)
          sum += measure.GetValue();
    return sum;
  });
}

// ---------------------------------------------------------------------------------------------
// Operations that replace a profile's records by fewer records: binning by the rounded value of
// one code (Reduce), averaging over intervals of fixed width (Average), and folding neighbouring
// records whose values or dates and times are close (MergeRecords, MergeRecordsByDateTime).

namespace
{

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
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileReduceFailed, [&] {
    const std::vector<std::string> types = GetAllMeasureTypes();
    if (std::find(types.begin(), types.end(), code) == types.end())
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noProfileMeasureOfType, code);
    // No key can be made from a step that is not finite; a step of 0 keeps the values as they
    // are (the rounding tool's rule) instead of dividing by it.
    if (!std::isfinite(step))
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_unusableBinStep, HvStcTools_ToString(step, "%g"));
    // Every record is checked before the first change, so a failure leaves the profile whole.
    for (const HvDatRecord* record : records)
      if (!record->HasMeasure(code))
        k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_recordWithoutMeasureOfType, code);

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
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileProcessMeasuresFailed, [&] {
    // The interval walk only moves on with a positive, finite step.
    if (!(step > 0.0) || !std::isfinite(step))
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_unusableBinStep, HvStcTools_ToString(step, "%g"));
    const std::vector<std::string> types = GetAllMeasureTypes();
    SortRecords(code);
    // In a profile of one record the sort compared nothing: the lookup reports a missing code.
    std::vector<double> values;
    for (const HvDatRecord* record : records)
      values.push_back(record->GetMeasure(code).GetValue());
    // No interval bound ever exceeds an infinite or NaN value.
    for (double value : values)
      if (value != HvDat_k_undefinedDouble && !std::isfinite(value))
        k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_tooManyIntervals, code);
    // The undefined marker sorts after every defined value: those records enter no interval.
    const std::size_t defined = static_cast<std::size_t>(
        std::count_if(values.begin(), values.end(), [](double value) { return value != HvDat_k_undefinedDouble; }));
    // The walk makes a bin per interval up to the largest value: keep it to a sane number.
    if (defined > 0 && std::floor(values[defined - 1] / step) + 1.0 > k_maxIntervals)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_tooManyIntervals, code);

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
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileMergeByValueFailed, [&] {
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
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_profileMergeByDateFailed, [&] {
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

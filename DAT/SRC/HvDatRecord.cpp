#include "HvDatRecord.h"

#include <algorithm>
#include <iterator>

#include "HvDatPhysicalParameterCodes.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatRecord", "1.23");
constexpr int k_system = HvStc_k_systemDataModel;

// Codes of the measures that only say where a record stands (depth and pressure).
const char* const k_levelCodes[] = {HvDat_k_ppDepth,         HvDat_k_ppAdjustedDepth,    HvDat_k_ppAdjustedDepthError,
                                    HvDat_k_ppPressure,      HvDat_k_ppAdjustedPressure, HvDat_k_ppAdjustedPressureError};

// Up to this many measures the list of a record grows one place at a time.
constexpr std::size_t k_smallMeasureCount = 4; // no-mutate: a capacity, not a limit

bool IsLevelCode(const std::string& type)
{
  return std::any_of(std::begin(k_levelCodes), std::end(k_levelCodes),
                     [&](const char* code) { return type == code; });
}

} // namespace

HvDatRecord::HvDatRecord() : flag(HvDat_k_undefinedChar) {}

HvDatRecord::HvDatRecord(const HvDatRecord& other)
    : measures(other.measures), dateTime(other.dateTime),
      position(other.position ? std::make_unique<HvDatPosition>(*other.position) : nullptr), flag(other.flag)
{
}

HvDatRecord& HvDatRecord::operator=(const HvDatRecord& other)
{
  if (this == &other)
    return *this;
  dateTime = other.dateTime;
  flag = other.flag;
  measures = other.measures;
  if (!other.position)
    position.reset();
  else if (position)
    *position = *other.position;
  else
    position = std::make_unique<HvDatPosition>(*other.position);
  return *this;
}

HvDatRecord::~HvDatRecord() = default;

HvDatPosition HvDatRecord::GetPosition() const { return position ? *position : HvDatPosition(); }

void HvDatRecord::SetPosition(const HvDatPosition& newPosition)
{
  if (position)
    *position = newPosition;
  else
    position = std::make_unique<HvDatPosition>(newPosition);
}

int HvDatRecord::GetMeasureIndex(const std::string& type) const
{
  const int count = GetMeasureCount();
  for (int index = 0; index < count; ++index)
    if (measures[index].Type() == type)
      return index;
  return -1;
}

int HvDatRecord::GetMeasureIndex(const HvDatCode& type) const
{
  const int count = GetMeasureCount();
  for (int index = 0; index < count; ++index)
    if (measures[index].Code() == type)
      return index;
  return -1;
}

const HvDatMeasure* HvDatRecord::Find(const std::string& type) const
{
  const int index = GetMeasureIndex(type);
  return index < 0 ? nullptr : &measures[index];
}

HvDatMeasure HvDatRecord::GetMeasure(int index) const
{
  return k_unit.Guard(k_system, __LINE__, 4501, [&] {
    if (index < 0 || index >= GetMeasureCount())
      k_unit.Fail(k_system, __LINE__, 4500);
    return measures[index];
  });
}

HvDatMeasure HvDatRecord::GetMeasure(const std::string& type) const
{
  return k_unit.Guard(k_system, __LINE__, 4501, [&] {
    const HvDatMeasure* found = Find(type);
    if (found == nullptr)
      k_unit.Fail(k_system, __LINE__, 4502, type);
    return *found;
  });
}

void HvDatRecord::AddMeasure(const HvDatMeasure& measure)
{
  k_unit.Guard(k_system, __LINE__, 4504, [&] {
    if (measure.Code().IsEmpty())
      k_unit.Fail(k_system, __LINE__, 4503);
    // Re-adding a type moves it last with its new value and quality.
    const int index = GetMeasureIndex(measure.Code());
    if (index >= 0)
      measures.erase(measures.begin() + index);
    // Records hold a few measures each and live until the end of the run: the list grows one
    // place at a time up to four, so that it holds no unused places.
    if (measures.size() == measures.capacity() && measures.size() < k_smallMeasureCount) // no-mutate: a capacity only
      measures.reserve(measures.empty() ? 2 : measures.size() + 1); // no-mutate: a capacity only
    measures.push_back(measure);
  });
}

HvDatMeasure HvDatRecord::RemoveMeasure(int index)
{
  return k_unit.Guard(k_system, __LINE__, 4515, [&] {
    if (index < 0 || index >= GetMeasureCount())
      k_unit.Fail(k_system, __LINE__, 4500);
    HvDatMeasure removed = std::move(measures[index]);
    measures.erase(measures.begin() + index);
    return removed;
  });
}

HvDatMeasure HvDatRecord::RemoveMeasure(const std::string& type)
{
  return k_unit.Guard(k_system, __LINE__, 4515, [&] {
    const int index = GetMeasureIndex(type);
    if (index < 0)
      k_unit.Fail(k_system, __LINE__, 4502, type);
    HvDatMeasure removed = std::move(measures[index]);
    measures.erase(measures.begin() + index);
    return removed;
  });
}

std::vector<std::string> HvDatRecord::GetAllMeasureTypes() const
{
  std::vector<std::string> types;
  types.reserve(measures.size());
  // Types are unique unless a transcription made two alike.
  for (const HvDatMeasure& measure : measures)
    if (HvStcTools_PlaceIn(types, measure.Type()) < 0)
      types.push_back(measure.Type());
  return types;
}

void HvDatRecord::TranscribeMeasures(const std::vector<std::string>& oldTypes,
                                     const std::vector<std::string>& newTypes, int removeOthers)
{
  k_unit.Guard(k_system, __LINE__, 4517, [&] {
    // Each measure is looked up by the type it had before the call, so exchanging two types works.
    auto measure = measures.begin();
    while (measure != measures.end())
    {
      const int place = HvStcTools_PlaceIn(oldTypes, measure->Type());
      // A type whose place has no new type (lists of unequal length) cannot be transcribed.
      if (place >= 0 && place < static_cast<int>(newTypes.size()))
      {
        measure->SetType(newTypes[place]);
        ++measure;
      }
      else if (place < 0 && removeOthers != 0)
        measure = measures.erase(measure);
      else
        k_unit.Fail(k_system, __LINE__, 4516, measure->Type());
    }
  });
}

void HvDatRecord::RoundMeasureValue(const std::string& type, double precision)
{
  k_unit.Guard(k_system, __LINE__, 4518, [&] {
    if (Find(type) == nullptr)
      k_unit.Fail(k_system, __LINE__, 4502, type);
    // The measure goes last even when the precision leaves its value unchanged.
    HvDatMeasure measure = RemoveMeasure(type);
    measure.RoundValue(precision);
    AddMeasure(measure);
  });
}

int HvDatRecord::HasNoLevelMeasure() const
{
  return k_unit.Guard(k_system, __LINE__, 4501, [&] { // no-mutate: the search cannot fail, so its context message is never sent
    return static_cast<int>(std::any_of(measures.begin(), measures.end(),
                                        [](const HvDatMeasure& measure) { return !IsLevelCode(measure.Type()); }));
  });
}

int HvDatRecord::operator==(const HvDatRecord& other) const
{
  if (dateTime != other.dateTime || flag != other.flag || measures.size() != other.measures.size())
    return 0;
  if (static_cast<bool>(position) != static_cast<bool>(other.position))
    return 0;
  if (position && *position != *other.position)
    return 0;
  // The order of the measures does not matter.
  for (const HvDatMeasure& theirs : other.measures)
  {
    const HvDatMeasure* mine = Find(theirs.Type());
    if (mine == nullptr || *mine != theirs)
      return 0;
  }
  return 1;
}

int HvDatRecord::Compare(void* a, void* b, void* userData)
{
  return k_unit.Guard(k_system, __LINE__, 4519, [&] {
    const std::string& type = *static_cast<const std::string*>(userData);
    const HvDatMeasure* measureA = static_cast<const HvDatRecord*>(a)->Find(type);
    const HvDatMeasure* measureB = static_cast<const HvDatRecord*>(b)->Find(type);
    if (measureA == nullptr || measureB == nullptr)
      k_unit.Fail(k_system, __LINE__, 4502, type);
    const double valueA = measureA->GetValue();
    const double valueB = measureB->GetValue();
    if (valueA < valueB)
      return -1;
    return valueA == valueB ? 0 : 1;
  });
}

int HvDatRecord::CompareDateTime(void* a, void* b, void*)
{
  return k_unit.Guard(k_system, __LINE__, 4521, [&] {
    const HvPltTime& timeA = static_cast<const HvDatRecord*>(a)->dateTime;
    const HvPltTime& timeB = static_cast<const HvDatRecord*>(b)->dateTime;
    if (timeA == HvDat_k_undefinedDateTime || timeB == HvDat_k_undefinedDateTime)
      k_unit.Fail(k_system, __LINE__, 4520);
    if (timeA < timeB)
      return -1;
    return timeA == timeB ? 0 : 1;
  });
}

#include "HvDatProfile.h"

#include <algorithm>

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

// An angle whose switch is 1 holds a value that its normalisation leaves as it is, so building it
// again from its value and switch gives the same angle; with another switch nothing normalises.
HvDatPosition HvDatProfile::GetPosition() const
{
  return HvDatPosition(HvDatLatitude(latitude, latitudeSwitch), HvDatLongitude(longitude, longitudeSwitch),
                       positionCodes[0], positionCodes[1], positionCodes[2], positionCodes[3]);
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
    k_unit.Fail(k_system, line, 4600);
}

HvDatRecord* HvDatProfile::GetRecord(int index) const
{
  return k_unit.Guard(k_system, __LINE__, 4601, [&] {
    CheckIndex(index, false, __LINE__);
    return records[index];
  });
}

void HvDatProfile::InsertRecord(int index, HvDatRecord* record)
{
  k_unit.Guard(k_system, __LINE__, 4621, [&] {
    CheckIndex(index, true, __LINE__);
    records.insert(records.begin() + index, record);
  });
}

HvDatRecord* HvDatProfile::RemoveRecord(int index)
{
  return k_unit.Guard(k_system, __LINE__, 4602, [&] {
    CheckIndex(index, false, __LINE__);
    HvDatRecord* removed = records[index];
    records.erase(records.begin() + index);
    return removed;
  });
}

void HvDatProfile::DeleteRecord(int index)
{
  k_unit.Guard(k_system, __LINE__, 4603, [&] {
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
  return k_unit.Guard(k_system, __LINE__, 4609, [&] { return Attributes().GetAttributeCount(); });
}

int HvDatProfile::GetAttributeIndex(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, 4610, [&] { return Attributes().GetAttributeIndex(name); });
}

int HvDatProfile::HasAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, 4611, [&] { return Attributes().HasAttribute(name); }); // no-mutate: the lookup cannot fail, so its context message is never sent
}

HvDatAttribute HvDatProfile::GetAttribute(int index) const
{
  return k_unit.Guard(k_system, __LINE__, 4612, [&] { return Attributes().GetAttribute(index); });
}

HvDatAttribute HvDatProfile::GetAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, 4612, [&] { return Attributes().GetAttribute(name); });
}

void HvDatProfile::AddAttribute(const HvDatAttribute& attribute)
{
  k_unit.Guard(k_system, __LINE__, 4613, [&] { EditAttributes().AddAttribute(attribute); });
}

HvDatAttribute HvDatProfile::RemoveAttribute(int index)
{
  return k_unit.Guard(k_system, __LINE__, 4614, [&] { return EditAttributes().RemoveAttribute(index); });
}

HvDatAttribute HvDatProfile::RemoveAttribute(const std::string& name)
{
  return k_unit.Guard(k_system, __LINE__, 4614, [&] { return EditAttributes().RemoveAttribute(name); });
}

void HvDatProfile::RemoveAllAttributes()
{
  k_unit.Guard(k_system, __LINE__, 4615, [&] { EditAttributes().RemoveAllAttributes(); });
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
  if (dateTime != other.dateTime || dateTimeQuality != other.dateTimeQuality ||
      GetPosition() != other.GetPosition() || Attributes() != other.Attributes() ||
      records.size() != other.records.size())
    return 0;
  // Record equality of the base class: the level of a leveled record takes no part.
  for (std::size_t index = 0; index < records.size(); ++index)
    if (*records[index] != *other.records[index])
      return 0;
  return 1;
}

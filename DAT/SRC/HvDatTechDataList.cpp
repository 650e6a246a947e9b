#include "HvDatTechDataList.h"

#include <algorithm>

#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatTechDataList", "1.3");
constexpr int k_system = HvStc_k_systemDataModel;
constexpr char k_levelFormat[] = "-%d";
} // namespace

HvDatTechDataList::HvDatTechDataList() = default;

HvDatTechDataList::HvDatTechDataList(const HvDatTechDataList& other) = default;

HvDatTechDataList& HvDatTechDataList::operator=(const HvDatTechDataList& other) = default;

HvDatTechDataList::~HvDatTechDataList() = default;

int HvDatTechDataList::GetTechDataCount() const { return static_cast<int>(entries.size()); }

int HvDatTechDataList::GetTechDataIndex(const std::string& code, int level) const
{
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].GetCode() == code && entries[i].GetDimLevel() == level)
      return static_cast<int>(i);
  return -1;
}

int HvDatTechDataList::GetTechDataIndexNoDim(const std::string& code) const
{
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].GetCode() == code)
      return static_cast<int>(i);
  return -1;
}

int HvDatTechDataList::HasTechData(const std::string& code, int level) const
{
  return GetTechDataIndex(code, level) != -1 ? 1 : 0;
}

int HvDatTechDataList::HasTechDataNoDim(const std::string& code) const
{
  return GetTechDataIndexNoDim(code) != -1 ? 1 : 0;
}

void HvDatTechDataList::CheckIndex(int index, int line) const
{
  if (index < 0 || index >= GetTechDataCount())
    k_unit.Fail(k_system, line, 1000);
}

std::string HvDatTechDataList::KeyText(const std::string& code, int level)
{
  if (level == HvDat_k_undefinedInt)
    return code;
  return code + HvStcTools_ToString(level, k_levelFormat);
}

HvDatTechData HvDatTechDataList::GetTechData(int index) const
{
  return k_unit.Guard(k_system, __LINE__, 1001, [&] {
    CheckIndex(index, __LINE__);
    return entries[static_cast<std::size_t>(index)];
  });
}

HvDatTechData HvDatTechDataList::GetTechData(const std::string& code, int level) const
{
  return k_unit.Guard(k_system, __LINE__, 1001, [&] {
    const int index = GetTechDataIndex(code, level);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, 1002, KeyText(code, level));
    return entries[static_cast<std::size_t>(index)];
  });
}

HvDatTechData HvDatTechDataList::GetTechDataNoDim(const std::string& code) const
{
  return k_unit.Guard(k_system, __LINE__, 1001, [&] {
    const int index = GetTechDataIndexNoDim(code);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, 1002, code);
    return entries[static_cast<std::size_t>(index)];
  });
}

HvDatTechDataList& HvDatTechDataList::AddTechData(const HvDatTechData& techData)
{
  k_unit.Guard(k_system, __LINE__, 1004, [&] {
    if (techData.GetCode() == HvDat_k_undefinedString)
      k_unit.Fail(k_system, __LINE__, 1003);
    const int index = GetTechDataIndex(techData.GetCode(), techData.GetDimLevel());
    if (index != -1)
      entries.erase(entries.begin() + index);
    entries.push_back(techData);
  });
  return *this;
}

HvDatTechData HvDatTechDataList::RemoveTechData(int index)
{
  return k_unit.Guard(k_system, __LINE__, 1005, [&] {
    CheckIndex(index, __LINE__);
    const HvDatTechData removed = entries[static_cast<std::size_t>(index)];
    entries.erase(entries.begin() + index);
    return removed;
  });
}

HvDatTechData HvDatTechDataList::RemoveTechData(const std::string& code, int level)
{
  return k_unit.Guard(k_system, __LINE__, 1005, [&] {
    const int index = GetTechDataIndex(code, level);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, 1002, KeyText(code, level));
    const HvDatTechData removed = entries[static_cast<std::size_t>(index)];
    entries.erase(entries.begin() + index);
    return removed;
  });
}

void HvDatTechDataList::RemoveAllTechDatas() { entries.clear(); }

int HvDatTechDataList::GetMaxDimLevel(const std::string& code) const
{
  int maximum = -1;
  for (const HvDatTechData& entry : entries)
    if (entry.GetCode() == code)
      maximum = std::max(maximum, entry.GetDimLevel());
  return maximum;
}

HvDatTechDataList& HvDatTechDataList::SetTechData(int index, const HvDatTechData& techData)
{
  k_unit.Guard(k_system, __LINE__, 1006, [&] {
    CheckIndex(index, __LINE__);
    entries[static_cast<std::size_t>(index)] = techData;
  });
  return *this;
}

int HvDatTechDataList::operator==(const HvDatTechDataList& other) const
{
  if (entries.size() != other.entries.size())
    return 0;
  for (const HvDatTechData& entry : other.entries)
  {
    const int index = GetTechDataIndex(entry.GetCode(), entry.GetDimLevel());
    if (index == -1 || entries[static_cast<std::size_t>(index)] != entry)
      return 0;
  }
  return 1;
}

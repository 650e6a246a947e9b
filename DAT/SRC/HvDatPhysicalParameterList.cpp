/*
 * An ordered list of physical parameters searched linearly by code or by GF3 code, each search
 * returning the first match. AddPhysicalParameter replaces a parameter of the same code and moves
 * it to the end, while AddNoUniquePhysicalParameter appends even when the code is present, so a
 * lookup by code then finds only the earliest of the duplicates. Both adds refuse a parameter
 * whose code is the undefined marker. The getters report an unknown code through k_unit.Fail
 * inside k_unit.Guard.
 */
#include "HvDatPhysicalParameterList.h"

#include "HvDatDefs.h"
#include "HvDatErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatPhysicalParameterList", "1.2");
constexpr int k_system = HvStc_k_systemDataModel;

// Index of the first parameter whose field (read by getter) equals text, -1 when none.
int FindFirst(const std::vector<HvDatPhysicalParameter>& parameters,
              std::string (HvDatPhysicalParameter::*getter)() const, const std::string& text)
{
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if ((parameters[i].*getter)() == text)
      return static_cast<int>(i);
  return -1;
}

// A parameter without a code could never be looked up: refused by both ways of adding.
void CheckCode(const HvDatPhysicalParameter& parameter, int line)
{
  if (parameter.GetCode() == HvDat_k_undefinedString)
    k_unit.Fail(k_system, line, HvDatErrorMsg::k_parameterWithEmptyCode);
}
} // namespace

HvDatPhysicalParameterList::HvDatPhysicalParameterList() = default;

HvDatPhysicalParameterList::HvDatPhysicalParameterList(const HvDatPhysicalParameterList& other) = default;

HvDatPhysicalParameterList& HvDatPhysicalParameterList::operator=(const HvDatPhysicalParameterList& other) = default;

HvDatPhysicalParameterList::~HvDatPhysicalParameterList() = default;

int HvDatPhysicalParameterList::GetPhysicalParameterIndexByCode(const std::string& code) const
{
  return FindFirst(parameters, &HvDatPhysicalParameter::GetCode, code);
}

int HvDatPhysicalParameterList::HasPhysicalParameterByCode(const std::string& code) const
{
  return GetPhysicalParameterIndexByCode(code) != -1 ? 1 : 0;
}

HvDatPhysicalParameter HvDatPhysicalParameterList::GetPhysicalParameterByCode(const std::string& code) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getParameterFailed, [&] {
    const int index = GetPhysicalParameterIndexByCode(code);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noParameterOfCode, code);
    return parameters[static_cast<std::size_t>(index)];
  });
}

int HvDatPhysicalParameterList::GetPhysicalParameterIndexByGf3Code(const std::string& gf3Code) const
{
  return FindFirst(parameters, &HvDatPhysicalParameter::GetGf3Code, gf3Code);
}

int HvDatPhysicalParameterList::HasPhysicalParameterByGf3Code(const std::string& gf3Code) const
{
  return GetPhysicalParameterIndexByGf3Code(gf3Code) != -1 ? 1 : 0;
}

// A miss reports the same no-code message as the lookup by code, under this lookup's own failure
// message.
HvDatPhysicalParameter HvDatPhysicalParameterList::GetPhysicalParameterByGf3Code(const std::string& gf3Code) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getParameterByGf3Failed, [&] {
    const int index = GetPhysicalParameterIndexByGf3Code(gf3Code);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noParameterOfCode, gf3Code);
    return parameters[static_cast<std::size_t>(index)];
  });
}

void HvDatPhysicalParameterList::AddPhysicalParameter(const HvDatPhysicalParameter& parameter)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addParameterFailed, [&] {
    CheckCode(parameter, __LINE__);
    const int index = GetPhysicalParameterIndexByCode(parameter.GetCode());
    if (index != -1)
      parameters.erase(parameters.begin() + index);
    parameters.push_back(parameter);
  });
}

// With [A] present, adding another A gives [A, A]; GetPhysicalParameterByCode then returns the
// first, and AddPhysicalParameter of A would erase only that first one.
void HvDatPhysicalParameterList::AddNoUniquePhysicalParameter(const HvDatPhysicalParameter& parameter)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addRepeatableParameterFailed, [&] {
    CheckCode(parameter, __LINE__);
    parameters.push_back(parameter);
  });
}

void HvDatPhysicalParameterList::RemoveAllPhysicalParameters() { parameters.clear(); }

// Equal sizes and a by-code match for every entry of other, so the order of the parameters does
// not matter.
bool HvDatPhysicalParameterList::operator==(const HvDatPhysicalParameterList& other) const
{
  if (parameters.size() != other.parameters.size())
    return false;
  for (const HvDatPhysicalParameter& entry : other.parameters)
  {
    const int index = GetPhysicalParameterIndexByCode(entry.GetCode());
    if (index == -1 || parameters[static_cast<std::size_t>(index)] != entry)
      return false;
  }
  return true;
}

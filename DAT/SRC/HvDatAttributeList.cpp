/*
 * Keeps attributes in a vector in the order of addition and finds them by exact name with a linear
 * scan that returns the first match. Adding refuses the undefined name and replaces an attribute
 * of the same name by erasing it and appending the new one, so with this add alone names stay
 * unique. The getters and removers check their index or name and work inside k_unit.Guard, each
 * with its own failure message, reporting a bad index or an unknown name through k_unit.Fail.
 * Equality ignores order.
 */
#include "HvDatAttributeList.h"

#include "HvDatDefs.h"
#include "HvDatErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
// Names this unit, with the data-model system number, in every Guard and Fail call below.
const HvStcUnit k_unit("HvDatAttributeList", "1.2");
constexpr int k_system = HvStc_k_systemDataModel;
} // namespace

HvDatAttributeList::HvDatAttributeList() = default;

HvDatAttributeList::HvDatAttributeList(const HvDatAttributeList& other) = default;

HvDatAttributeList& HvDatAttributeList::operator=(const HvDatAttributeList& other) = default;

HvDatAttributeList::~HvDatAttributeList() = default;

int HvDatAttributeList::GetAttributeCount() const { return static_cast<int>(attributes.size()); }

int HvDatAttributeList::GetAttributeIndex(const std::string& name) const
{
  for (std::size_t i = 0; i < attributes.size(); ++i)
    if (attributes[i].GetName() == name)
      return static_cast<int>(i);
  return -1;
}

int HvDatAttributeList::HasAttribute(const std::string& name) const { return GetAttributeIndex(name) != -1 ? 1 : 0; }

HvDatAttribute HvDatAttributeList::GetAttribute(int index) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getAttributeFailed, [&] {
    // The range check comes first: the subscript below assumes 0 <= index < count.
    if (index < 0 || index >= GetAttributeCount())
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_attributeIndexOutOfRange);
    return attributes[static_cast<std::size_t>(index)];
  });
}

HvDatAttribute HvDatAttributeList::GetAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_getAttributeFailed, [&] {
    const int index = GetAttributeIndex(name);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noAttributeOfName, name);
    return attributes[static_cast<std::size_t>(index)];
  });
}

// Erasing before pushing moves a replaced attribute to the end: adding b to [a, b, c] gives [a, c,
// b].
void HvDatAttributeList::AddAttribute(const HvDatAttribute& attribute)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_addAttributeFailed, [&] {
    if (attribute.GetName() == HvDat_k_undefinedString)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_attributeWithEmptyName);
    const int index = GetAttributeIndex(attribute.GetName());
    if (index != -1)
      attributes.erase(attributes.begin() + index);
    attributes.push_back(attribute);
  });
}

HvDatAttribute HvDatAttributeList::RemoveAttribute(int index)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_removeAttributeFailed, [&] {
    if (index < 0 || index >= GetAttributeCount())
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_attributeIndexOutOfRange);
    // Copied before the erase, which destroys the element and shifts the later ones down by one.
    const HvDatAttribute removed = attributes[static_cast<std::size_t>(index)];
    attributes.erase(attributes.begin() + index);
    return removed;
  });
}

HvDatAttribute HvDatAttributeList::RemoveAttribute(const std::string& name)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_removeAttributeFailed, [&] {
    const int index = GetAttributeIndex(name);
    if (index == -1)
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noAttributeOfName, name);
    const HvDatAttribute removed = attributes[static_cast<std::size_t>(index)];
    attributes.erase(attributes.begin() + index);
    return removed;
  });
}

void HvDatAttributeList::RemoveAllAttributes() { attributes.clear(); }

// Equal sizes and a by-name match for every entry of other: [a, b] and [b, a] compare equal, since
// each name is found and its attribute matches.
bool HvDatAttributeList::operator==(const HvDatAttributeList& other) const
{
  if (attributes.size() != other.attributes.size())
    return false;
  for (const HvDatAttribute& entry : other.attributes)
  {
    const int index = GetAttributeIndex(entry.GetName());
    if (index == -1 || attributes[static_cast<std::size_t>(index)] != entry)
      return false;
  }
  return true;
}

/*
 * Holds one platform: a code, five auxiliary texts and a list of attributes. Every attribute
 * method forwards to that list inside k_unit.Guard, with a failure message of its own and the
 * current source line, so a failure names the platform operation that was asked for. Equality
 * compares every field, the attributes included.
 */
#include "HvDatPlatform.h"

#include "HvDatDefs.h"
#include "HvDatErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDatPlatform", "1.2");
constexpr int k_system = HvStc_k_systemDataModel;
} // namespace

// Each of the six texts starts as the undefined string, so a new platform compares equal only to
// another one that is still unset.
HvDatPlatform::HvDatPlatform()
    : code(HvDat_k_undefinedString), auxText1(HvDat_k_undefinedString), auxText2(HvDat_k_undefinedString),
      auxText3(HvDat_k_undefinedString), auxText4(HvDat_k_undefinedString), auxText5(HvDat_k_undefinedString)
{
}

HvDatPlatform::~HvDatPlatform() = default;

int HvDatPlatform::GetAttributeCount() const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformCountAttributesFailed,
                      [&] { return attributes.GetAttributeCount(); });
}

int HvDatPlatform::GetAttributeIndex(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformFindAttributeFailed,
                      [&] { return attributes.GetAttributeIndex(name); });
}

int HvDatPlatform::HasAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformTestAttributeFailed,
                      [&] { return attributes.HasAttribute(name); });
}

HvDatAttribute HvDatPlatform::GetAttribute(int index) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformGetAttributeFailed,
                      [&] { return attributes.GetAttribute(index); });
}

// The name is tested through the guarded HasAttribute, and the missing name goes with
// k_noPlatformAttributeOfName as its text, all inside this method's own guard.
HvDatAttribute HvDatPlatform::GetAttribute(const std::string& name) const
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformGetAttributeFailed, [&] {
    // Checked here so that a missing name is reported as the platform's own message.
    if (!HasAttribute(name))
      k_unit.Fail(k_system, __LINE__, HvDatErrorMsg::k_noPlatformAttributeOfName, name);
    return attributes.GetAttribute(name);
  });
}

void HvDatPlatform::AddAttribute(const HvDatAttribute& attribute)
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformAddAttributeFailed,
               [&] { attributes.AddAttribute(attribute); });
}

// Gives back the attribute taken out, so a caller can move it to another holder.
HvDatAttribute HvDatPlatform::RemoveAttribute(int index)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformRemoveAttributeFailed,
                      [&] { return attributes.RemoveAttribute(index); });
}

HvDatAttribute HvDatPlatform::RemoveAttribute(const std::string& name)
{
  return k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformRemoveAttributeFailed,
                      [&] { return attributes.RemoveAttribute(name); });
}

void HvDatPlatform::RemoveAllAttributes()
{
  k_unit.Guard(k_system, __LINE__, HvDatErrorMsg::k_platformRemoveAttributesFailed,
               [&] { attributes.RemoveAllAttributes(); });
}

// The texts are compared before the attribute list, so a difference found there ends the test
// before any attribute is compared.
bool HvDatPlatform::operator==(const HvDatPlatform& other) const
{
  return code == other.code && auxText1 == other.auxText1 && auxText2 == other.auxText2 && auxText3 == other.auxText3 &&
         auxText4 == other.auxText4 && auxText5 == other.auxText5 && attributes == other.attributes;
}

/*
 * Holds a named value of one of four kinds. Each value constructor delegates to the default one,
 * which sets every field to its undefined marker, then sets the name and only the field matching
 * its argument's type, so the other three keep their markers.
 */
#include "HvDatAttribute.h"

#include "HvDatDefs.h"

HvDatAttribute::HvDatAttribute()
    : name(HvDat_k_undefinedString), intValue(HvDat_k_undefinedInt), doubleValue(HvDat_k_undefinedDouble),
      stringValue(HvDat_k_undefinedString), dateTimeValue(HvDat_k_undefinedDateTime)
{
}

HvDatAttribute::HvDatAttribute(const std::string& name, int value) : HvDatAttribute()
{
  this->name = name;
  intValue = value;
}

HvDatAttribute::HvDatAttribute(const std::string& name, double value) : HvDatAttribute()
{
  this->name = name;
  doubleValue = value;
}

HvDatAttribute::HvDatAttribute(const std::string& name, const std::string& value) : HvDatAttribute()
{
  this->name = name;
  stringValue = value;
}

HvDatAttribute::HvDatAttribute(const std::string& name, const HvPltTime& value) : HvDatAttribute()
{
  this->name = name;
  dateTimeValue = value;
}

HvDatAttribute::~HvDatAttribute() = default;

std::string HvDatAttribute::GetStringValue() const { return stringValue; }

// The double is compared exactly, so two values that differ only by rounding are unequal.
bool HvDatAttribute::operator==(const HvDatAttribute& other) const
{
  return name == other.name && intValue == other.intValue && doubleValue == other.doubleValue &&
         stringValue == other.stringValue && dateTimeValue == other.dateTimeValue;
}
